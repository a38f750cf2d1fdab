/*
 * Turns skeletons described in floats into file bytes and builds two sample skeletons. A caller or
 * sample builder fills in the nodes' parents, poses and keys, completeBnsFile derives the linked
 * data from them, and encodeBnsFile serialises the result, which saveBnsFile puts on disk.
 * Encoding derives no hierarchy or matrices itself, so a hand-built file that skips completion is
 * written with whatever child lists and matrices its nodes hold. Nodes refer to each other by
 * index in the node list, so reordering that list means renumbering the parents and completing
 * again.
 */
#include "tools/bns/BnsWriter.h"

#include "platform/d3dx/D3DXMath.h"
#include "tools/common/ByteSink.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void writeNode(ByteSink& out, const BnsNode& node) {
    out.text(node.name, 65);
    out.text(node.parentName, 65);
    out.u32(static_cast<uint32_t>(node.parent));
    out.u32(static_cast<uint32_t>(node.children.size()));
    for (float v : node.offset) {
        out.f32(v);
    }
    for (float v : node.bindWorld) {
        out.f32(v);
    }
    for (float v : node.bindPosition) {
        out.f32(v);
    }
    for (float v : node.bindRotation) {
        out.f32(v);
    }
    for (float v : node.bindScale) {
        out.f32(v);
    }
    for (int32_t child : node.children) {
        out.u32(static_cast<uint32_t>(child));
    }
    // Each flag bit announces a track that has keys; a node without keys still writes this header,
    // with zero flags and counts.
    uint16_t flags = 0;
    flags |= node.positionKeys.empty() ? 0 : 0x0008;
    flags |= node.rotationKeys.empty() ? 0 : 0x0080;
    out.u16(flags);
    out.u16(static_cast<uint16_t>(node.positionKeys.size()));
    out.u16(static_cast<uint16_t>(node.rotationKeys.size()));
    out.u16(0);
    for (const BnsPositionKey& k : node.positionKeys) {
        out.u16(static_cast<uint16_t>(k.frame));
        // At 1024 steps per unit, coordinates saturate just below 32 units from the parent.
        for (float v : {k.x, k.y, k.z}) {
            out.u16(encodeBnsValue(v, 1024.0f));
        }
    }
    for (const BnsRotationKey& k : node.rotationKeys) {
        out.u16(static_cast<uint16_t>(k.frame));
        for (float v : {k.x, k.y, k.z, k.w}) {
            out.u16(encodeBnsValue(v, 2048.0f));
        }
    }
}

D3DXMATRIX toMatrix(const float* values) {
    return D3DXMATRIX(values);
}

void storeMatrix(const D3DXMATRIX& m, float* out) {
    std::memcpy(out, &m.m[0][0], 16 * sizeof(float));
}

// Bind world matrix of node i, computing the parents' first.
void completeWorld(BnsFile& file, std::vector<int>& done, int i) {
    if (done[static_cast<size_t>(i)] != 0) {
        return;
    }
    // Marked before the recursion, so parent indices that form a loop end here instead of
    // recursing forever.
    done[static_cast<size_t>(i)] = 1;
    BnsNode& node = file.nodes[static_cast<size_t>(i)];
    const D3DXQUATERNION q(node.bindRotation[0], node.bindRotation[1], node.bindRotation[2],
                           node.bindRotation[3]);
    const D3DXVECTOR3 p(node.bindPosition[0], node.bindPosition[1], node.bindPosition[2]);
    D3DXMATRIX world;
    // The scale is fixed at 1: bindScale is written to the file but does not enter the matrices.
    D3DXMatrixAffineTransformation(&world, 1.0f, nullptr, &q, &p);
    const int parent = node.parent;
    if (parent >= 0 && parent < static_cast<int>(file.nodes.size()) && parent != i) {
        completeWorld(file, done, parent);
        const D3DXMATRIX parentWorld = toMatrix(file.nodes[static_cast<size_t>(parent)].bindWorld);
        // Vectors are rows in D3DX, so the local matrix goes on the left and the parent's on the
        // right.
        D3DXMatrixMultiply(&world, &world, &parentWorld);
    }
    storeMatrix(world, node.bindWorld);
    D3DXMATRIX offset;
    // The inverse is null for a singular matrix, and the node then keeps the offset it had.
    if (D3DXMatrixInverse(&offset, nullptr, &world) != nullptr) {
        storeMatrix(offset, node.offset);
    }
}

} // namespace

uint16_t encodeBnsValue(float value, float unitsPerOne) {
    const float magnitude = std::fabs(value) * unitsPerOne + 0.5f;
    // Clamped before the cast, because converting a float outside the 16-bit range is undefined.
    // For example, -0.5 at 1024 units gives 512.5, is cut to 512 and becomes 0x8200 with the sign
    // bit.
    const uint16_t steps = magnitude >= 32767.0f ? 32767 : static_cast<uint16_t>(magnitude);
    // A negative value that rounds to zero is stored as plain 0, without the sign bit.
    return static_cast<uint16_t>(value < 0.0f && steps != 0 ? steps | 0x8000 : steps);
}

void completeBnsFile(BnsFile& file) {
    const int count = static_cast<int>(file.nodes.size());
    for (BnsNode& node : file.nodes) {
        // Cleared first so that completing a file twice doesn't list children twice.
        node.children.clear();
    }
    for (int i = 0; i < count; ++i) {
        BnsNode& node = file.nodes[static_cast<size_t>(i)];
        // A parent index outside the list makes the node a root.
        if (node.parent >= 0 && node.parent < count) {
            file.nodes[static_cast<size_t>(node.parent)].children.push_back(i);
            if (node.parentName.empty()) {
                node.parentName = file.nodes[static_cast<size_t>(node.parent)].name;
            }
        }
    }
    std::vector<int> done(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        // Parents may come after their children in the list; the recursion computes them on
        // demand, and done keeps each node to one computation.
        completeWorld(file, done, i);
    }
}

std::vector<uint8_t> encodeBnsFile(const BnsFile& file) {
    ByteSink out;
    for (char c : {'b', 'n', 's', '\x05'}) {
        out.u8(static_cast<uint8_t>(c));
    }
    out.u32(static_cast<uint32_t>(file.nodes.size()));
    out.u32(static_cast<uint32_t>(file.records.size()));
    for (const BnsAnimationRecord& r : file.records) {
        out.u16(static_cast<uint16_t>(r.first));
        out.text(r.name, 65);
        out.u32(static_cast<uint32_t>(r.frameCount));
        out.u32(static_cast<uint32_t>(r.framesPerSecond));
        // Zeros fill the record: 2 + 65 + 4 + 4 + 24 = 99 bytes.
        for (int i = 0; i < 24; ++i) {
            out.u8(0);
        }
    }
    for (const BnsNode& node : file.nodes) {
        writeNode(out, node);
    }
    return out.take();
}

bool saveBnsFile(const BnsFile& file, const char* path) {
    const std::vector<uint8_t> bytes = encodeBnsFile(file);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the disk there.
    return std::fclose(f) == 0 && written;
}

// keyStep must be positive, or the key loop doesn't advance.
BnsFile makeBnsChain(int bones, int frameCount, int keyStep) {
    BnsFile file;
    file.records.push_back({0, "chain", frameCount, 30});
    for (int i = 0; i < bones; ++i) {
        BnsNode node;
        node.name = "bone" + std::to_string(i);
        node.parent = i - 1;
        node.bindPosition[0] = i == 0 ? 0.0f : 1.0f;
        for (int f = 0; f < frameCount; f += keyStep) {
            // Half the turn angle, as a quaternion needs: bone 1 at frame 10 gets 0.5 * 0.02 * 10
            // * 2 = 0.2, a turn of 0.4 radians.
            const float half = 0.5f * 0.02f * static_cast<float>(f) * static_cast<float>(1 + i % 3);
            node.positionKeys.push_back({static_cast<int16_t>(f), node.bindPosition[0], 0.0f, 0.0f});
            node.rotationKeys.push_back(
                {static_cast<int16_t>(f), 0.0f, 0.0f, std::sin(half), std::cos(half)});
        }
        file.nodes.push_back(node);
    }
    completeBnsFile(file);
    return file;
}

BnsFile makeBnsTree() {
    struct NodeDesc {
        const char* name;
        int parent;
        float x, y, z;
    };
    // Parents are indices into this table, and positions are relative to the parent: fx_head sits
    // at (0, 1, 0) on the spine at (0, 1, 0), so its world position is (0, 2, 0). Some names
    // differ from others only in letter case.
    static const NodeDesc kNodes[] = {
        {"Bip01", -1, 0, 0, 0},
        {"spine", 0, 0, 1, 0},
        {"bronie_weapon_I", 1, 1, 0, 0},
        {"bronie_weapon_II", 1, -1, 0, 0},
        {"fx_head", 1, 0, 1, 0},
        {"leg", 0, 0, -1, 0},
        {"bronie_WEAPON_I", 5, 0.5f, 0, 0},
        {"FX_tail", 5, 0, 0, -1},
        {"bronie_two_handed", 0, 0, 0, 1},
    };
    BnsFile file;
    file.records.push_back({0, "tree", 0, 30});
    for (const NodeDesc& s : kNodes) {
        BnsNode node;
        node.name = s.name;
        node.parent = s.parent;
        node.bindPosition[0] = s.x;
        node.bindPosition[1] = s.y;
        node.bindPosition[2] = s.z;
        file.nodes.push_back(node);
    }
    completeBnsFile(file);
    return file;
}
