/*
 * Encodes a described model into the bytes of an .msh file and builds small box models to feed it.
 * encodeMshFile first reserves the header and part records as zeros, then appends each part's
 * arrays while noting where they landed, and only then fills the record that points at them. The
 * tables follow the parts, and the header is patched last. The offsets gathered on the way form
 * the MshLayout a caller may ask for.
 */
#include "tools/models/MshWriter.h"

#include "tools/common/ByteSink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

constexpr uint32_t kMagic = 0x1168736D;
constexpr uint32_t kOldMagic = 0x1068736D;
constexpr float kCoordinateUnits = 8192.0f;

void packedPair(ByteSink& out, const std::array<float, 2>& t) {
    out.u16(encodeBnsValue(t[0], kCoordinateUnits));
    out.u16(encodeBnsValue(t[1], kCoordinateUnits));
}

// Maps -1 to 1 onto a signed byte. The clamp matters at the top end: 1.0 scales to 128, which
// int8_t can't hold, and becomes 127, while -1.0 fits as -128 and 0.5 gives 64.
uint8_t normalByte(float v) {
    const float scaled = std::round(v * 128.0f);
    return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(scaled, -128.0f, 127.0f)));
}

// The arrays of one part, appended to the file; their offsets go to the layout.
void writeArrays(ByteSink& out, const MshPart& part, bool oldMagic, MshLayout::Part& at) {
    at.positions = out.size();
    for (const auto& p : part.positions) {
        for (float v : p) {
            out.f32(v);
        }
    }
    at.colours = out.size();
    for (const auto& c : part.colours) {
        for (float v : c) {
            out.f32(v);
        }
    }
    at.texCoords = out.size();
    for (const auto& t : part.texCoords) {
        if (oldMagic) {
            packedPair(out, t);
        } else {
            out.f32(t[0]);
            out.f32(t[1]);
        }
    }
    for (size_t s = 0; s < part.injuryCoords.size(); ++s) {
        at.injuryCoords[s] = out.size();
        for (const auto& t : part.injuryCoords[s]) {
            packedPair(out, t);
        }
    }
    at.normals = out.size();
    for (const auto& n : part.normals) {
        for (float v : n) {
            out.u8(normalByte(v));
        }
    }
    at.faces = out.size();
    for (const MshFace& f : part.faces) {
        // Indices go out grouped by kind, not corner by corner. With flag, mask and material a
        // face takes 15 * 2 + 1 + 4 + 2 = 37 bytes, kMshFaceSize.
        for (const auto* corners : {&f.colour, &f.vertex, &f.texCoord, &f.normal, &f.injuryCoord}) {
            for (int16_t v : *corners) {
                out.i16(v);
            }
        }
        out.u8(f.injuryMapped);
        out.u32(f.slotMask);
        out.i16(f.material);
    }
    // The three key tracks must follow each other without a gap: only this offset is kept, and
    // partRecord derives the other two from it.
    at.positionKeys = out.size();
    for (const BnsPositionKey& k : part.positionKeys) {
        out.i16(k.frame);
        for (float v : {k.x, k.y, k.z}) {
            out.u16(encodeBnsValue(v, 1024.0f));
        }
    }
    for (const BnsRotationKey& k : part.rotationKeys) {
        out.i16(k.frame);
        for (float v : {k.x, k.y, k.z, k.w}) {
            out.u16(encodeBnsValue(v, 2048.0f));
        }
    }
    for (const MshThirdKey& k : part.thirdKeys) {
        out.i16(k.frame);
        for (uint8_t v : k.values) {
            out.u8(v);
        }
    }
    // Groups vary in length: a count, then 8 bytes per entry. A bone without vertices still writes
    // its 0, or every later bone's weights would shift.
    at.skinGroups = out.size();
    for (const auto& group : part.skinGroups) {
        out.i32(static_cast<int32_t>(group.size()));
        for (const auto& [vertex, weight] : group) {
            out.i32(vertex);
            out.f32(weight);
        }
    }
}

// A given box wins. Otherwise the bounds start at the first position, not at zero, so that a part
// away from the origin isn't stretched to include it. Without positions, boxMin and boxMax are
// used as they stand.
void boxOf(const MshPart& part, std::array<float, 3>& minimum, std::array<float, 3>& maximum) {
    if (part.hasBox || part.positions.empty()) {
        minimum = part.boxMin;
        maximum = part.boxMax;
        return;
    }
    minimum = maximum = part.positions.front();
    for (const auto& p : part.positions) {
        for (int i = 0; i < 3; ++i) {
            minimum[static_cast<size_t>(i)] =
                std::min(minimum[static_cast<size_t>(i)], p[static_cast<size_t>(i)]);
            maximum[static_cast<size_t>(i)] =
                std::max(maximum[static_cast<size_t>(i)], p[static_cast<size_t>(i)]);
        }
    }
}

// Needs the offsets that writeArrays notes, so it runs after it. The fields add up to
// kMshPartRecordSize, 650 bytes; a change of width here needs that constant changed too, or the
// record no longer fits its reserved space.
std::vector<uint8_t> partRecord(const MshPart& part, const MshLayout::Part& at) {
    ByteSink r;
    r.text(part.name, 65);
    r.text(part.parentName, 65);
    r.i16(static_cast<int16_t>(part.positions.size()));
    r.u32(static_cast<uint32_t>(at.positions));
    r.i16(static_cast<int16_t>(part.colours.size()));
    r.u32(static_cast<uint32_t>(at.colours));
    r.i16(static_cast<int16_t>(part.texCoords.size()));
    r.u32(static_cast<uint32_t>(at.texCoords));
    for (const auto& coords : part.injuryCoords) {
        r.i16(static_cast<int16_t>(coords.size()));
    }
    for (size_t offset : at.injuryCoords) {
        r.u32(static_cast<uint32_t>(offset));
    }
    r.i16(static_cast<int16_t>(part.normals.size()));
    r.u32(static_cast<uint32_t>(at.normals));
    r.i16(static_cast<int16_t>(part.faces.size()));
    r.u32(static_cast<uint32_t>(at.faces));
    r.u32(static_cast<uint32_t>(at.skinGroups));
    std::array<float, 3> minimum{};
    std::array<float, 3> maximum{};
    boxOf(part, minimum, maximum);
    for (const auto* v : {&minimum, &maximum}) {
        for (float f : *v) {
            r.f32(f);
        }
    }
    for (float f : part.partMatrix) {
        r.f32(f);
    }
    for (int pass = 0; pass < 2; ++pass) {
        // The bind transform with its world matrix, then the current transform (the bind one again).
        for (float f : part.bindPosition) {
            r.f32(f);
        }
        for (float f : part.bindRotation) {
            r.f32(f);
        }
        for (float f : part.bindScale) {
            r.f32(f);
        }
        if (pass == 0) {
            for (float f : part.bindWorld) {
                r.f32(f);
            }
        }
    }
    r.i16(part.animation.first);
    r.text(part.animation.name, 65);
    r.i32(part.animation.frameCount);
    r.i32(part.animation.framesPerSecond);
    r.zeros(24);
    uint16_t flags = 0;
    // Each bit says that its track has keys, taken from the lists themselves. hasTracks below is
    // independent of them and goes out as the caller set it.
    flags |= part.positionKeys.empty() ? 0 : 0x0008;
    flags |= part.rotationKeys.empty() ? 0 : 0x0080;
    flags |= part.thirdKeys.empty() ? 0 : 0x0800;
    r.u16(flags);
    r.i16(static_cast<int16_t>(part.positionKeys.size()));
    r.i16(static_cast<int16_t>(part.rotationKeys.size()));
    r.i16(static_cast<int16_t>(part.thirdKeys.size()));
    // With 3 position keys at offset 1000 the rotation keys start at 1024, and with 2 of those the
    // third track starts at 1044.
    const size_t rotationKeys = at.positionKeys + part.positionKeys.size() * 8;
    r.u32(static_cast<uint32_t>(at.positionKeys));
    r.u32(static_cast<uint32_t>(rotationKeys));
    r.u32(static_cast<uint32_t>(rotationKeys + part.rotationKeys.size() * 10));
    r.u8(part.hasTracks ? 1 : 0);
    r.i16(static_cast<int16_t>(part.skinGroups.size()));
    return r.take();
}

// The kind decides what follows the common fields: 2 has a segment count, a zero and six floats
// per segment, 1 and 3 to 8 have a position and a rotation, others have nothing. As record lengths
// differ, effectRecords notes each start.
void writeEffects(ByteSink& out, const std::vector<MshEffect>& effects, MshLayout& layout) {
    for (const MshEffect& e : effects) {
        layout.effectRecords.push_back(out.size());
        out.text(e.presetName, 256);
        out.text(e.name, 65);
        out.text(e.boneName, 65);
        out.i32(e.kind);
        out.i32(e.value);
        out.i32(e.boneKind);
        if (e.kind == 2) {
            out.i32(static_cast<int32_t>(e.segments.size()));
            out.i32(0);
            for (const auto& segment : e.segments) {
                for (float f : segment) {
                    out.f32(f);
                }
            }
        } else if (e.kind >= 1 && e.kind <= 8) {
            for (float f : e.position) {
                out.f32(f);
            }
            for (float f : e.rotation) {
                out.f32(f);
            }
        }
    }
}

// Works in two passes, since the points come after the last record. The first leaves a zero offset
// in each record and remembers its place; the second fills it in as that list's points are
// appended.
void writePointLists(ByteSink& out, const std::vector<MshPointList>& lists, MshLayout& layout) {
    std::vector<size_t> pointOffsetFields;
    for (const MshPointList& list : lists) {
        layout.pointListRecords.push_back(out.size());
        // This number tells the two record lengths apart: 75 common bytes plus 20 make 95 for the
        // long form, plus 16 make 91 for the short.
        out.i32(list.longForm ? 11 : 1);
        out.padded(list.name, 32);
        out.i32(list.boneIndex);
        out.f32(list.threshold);
        out.i32(list.kind);
        out.i32(list.valueA);
        out.i32(list.valueB);
        for (uint8_t c : list.colour) {
            out.u8(c);
        }
        out.i32(static_cast<int32_t>(list.points.size()));
        pointOffsetFields.push_back(out.size());
        out.u32(0);
        out.i32(list.valueC);
        out.i32(list.valueD);
        if (list.longForm) {
            out.u8(list.flag);
            out.zeros(19);
        } else {
            out.zeros(16);
        }
    }
    for (size_t i = 0; i < lists.size(); ++i) {
        layout.points.push_back(out.size());
        out.patchU32(pointOffsetFields[i], static_cast<uint32_t>(out.size()));
        for (const auto& p : lists[i].points) {
            for (float f : p) {
                out.f32(f);
            }
        }
    }
}

} // namespace

std::vector<uint8_t> encodeMshFile(const MshFile& file, MshLayout* layoutOut) {
    MshLayout layout;
    ByteSink out;
    // Reserving all the records up front fixes their places whatever the size of the arrays: part
    // 1 starts at 34 + 650 = 684.
    out.zeros(kMshHeaderSize + file.parts.size() * kMshPartRecordSize);
    for (size_t i = 0; i < file.parts.size(); ++i) {
        MshLayout::Part at;
        at.record = kMshHeaderSize + i * kMshPartRecordSize;
        writeArrays(out, file.parts[i], file.oldMagic, at);
        out.patchBytes(at.record, partRecord(file.parts[i], at));
        layout.parts.push_back(at);
    }
    layout.materials = out.size();
    for (const MshMaterial& m : file.materials) {
        out.i16(m.number);
        out.i16(m.firstTexture);
        out.i16(m.secondTexture);
        out.i32(m.value);
        out.u8(m.flag);
        out.u8(m.hasFirst);
        out.u8(m.hasSecond);
    }
    layout.textures = out.size();
    for (const MshTexture& t : file.textures) {
        out.text(t.name, 256);
        out.i16(t.id);
    }
    layout.effects = out.size();
    writeEffects(out, file.effects, layout);
    layout.pointLists = out.size();
    writePointLists(out, file.pointLists, layout);

    // The offsets are known only now. The last field, at 30, is the size of the whole file, so
    // nothing may be appended after it is set.
    out.patchU32(0, file.oldMagic ? kOldMagic : kMagic);
    out.patchU16(4, static_cast<uint16_t>(file.parts.size()));
    out.patchU32(6, static_cast<uint32_t>(layout.materials));
    out.patchU16(10, static_cast<uint16_t>(file.materials.size()));
    out.patchU32(12, static_cast<uint32_t>(layout.textures));
    out.patchU16(16, static_cast<uint16_t>(file.textures.size()));
    out.patchU16(18, static_cast<uint16_t>(file.effects.size()));
    out.patchU32(20, static_cast<uint32_t>(layout.effects));
    out.patchU16(24, static_cast<uint16_t>(file.pointLists.size()));
    out.patchU32(26, static_cast<uint32_t>(layout.pointLists));
    out.patchU32(30, static_cast<uint32_t>(out.size()));
    if (layoutOut != nullptr) {
        *layoutOut = std::move(layout);
    }
    return out.take();
}

// An existing file is overwritten. fclose stands left of the && so that it runs even after a short
// write, and its result counts because buffered data may fail to be written only then.
bool saveMshFile(const MshFile& file, const char* path) {
    const std::vector<uint8_t> bytes = encodeMshFile(file);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

namespace {

// Each side as two triangles (a, b, c) and (a, c, d), clockwise seen from outside (left-handed).
constexpr int kBoxSides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
// Corner numbers within a side, used through kBoxSides for the vertex and directly for the texture
// and injury pairs. The second triangle of side 0 takes vertices 0, 6, 2 and texture pairs 0, 2,
// 3.
constexpr int kSideCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};

} // namespace

int appendMshBox(MshPart& part, const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                 int16_t material, int slot) {
    // Taken before anything is added, these starts turn the box's own numbering into indices of
    // the whole part. In a part of boxes alone, the second box has vertices from 8, texture pairs
    // from 4 and normals from 6.
    const int first = static_cast<int>(part.positions.size());
    const int tex = static_cast<int>(part.texCoords.size());
    const int normal = static_cast<int>(part.normals.size());
    if (part.colours.empty()) {
        part.colours = {{1.0f, 1.0f, 1.0f}};
    }
    // Bit 0 of the corner number picks x, bit 1 y and bit 2 z, so corner 5 is (hi, lo, hi).
    // kBoxSides relies on this.
    for (int i = 0; i < 8; ++i) {
        part.positions.push_back(
            {(i & 1) != 0 ? hi[0] : lo[0], (i & 2) != 0 ? hi[1] : lo[1], (i & 4) != 0 ? hi[2] : lo[2]});
    }
    part.texCoords.insert(part.texCoords.end(), {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
    // Same order as the rows of kBoxSides, since a face finds its normal by the side number.
    part.normals.insert(part.normals.end(),
                        {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}});
    if (slot >= 0 && part.injuryCoords[static_cast<size_t>(slot)].empty()) {
        part.injuryCoords[static_cast<size_t>(slot)] = {
            {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    }
    for (int side = 0; side < 6; ++side) {
        for (const auto& tri : kSideCorners) {
            MshFace face;
            for (size_t c = 0; c < 3; ++c) {
                face.vertex[c] = static_cast<int16_t>(first + kBoxSides[side][tri[c]]);
                face.texCoord[c] = static_cast<int16_t>(tex + tri[c]);
                // No start is added here: injury pairs are kept per slot, and boxes in the same
                // slot share its first four.
                face.injuryCoord[c] = static_cast<int16_t>(tri[c]);
                face.normal[c] = static_cast<int16_t>(normal + side);
            }
            face.material = material;
            if (slot >= 0) {
                face.slotMask = mshSlotBit(slot);
                face.injuryMapped = 1;
            }
            part.faces.push_back(face);
        }
    }
    return first;
}

MshPart makeMshCube(const std::string& name, float size, const std::vector<int>& slots) {
    MshPart part;
    part.name = name;
    const float h = size / 2.0f;
    appendMshBox(part, {-h, -h, -h}, {h, h, h}, 0, -1);
    for (const int s : slots) {
        part.injuryCoords[static_cast<size_t>(s)] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    }
    // Deals the slots out face by face: with two slots, each side gets one triangle of each. The
    // empty check also keeps the modulo from dividing by zero. appendMshBox has already set the
    // injury indices, even for slot -1.
    for (size_t k = 0; k < part.faces.size() && !slots.empty(); ++k) {
        part.faces[k].slotMask = mshSlotBit(slots[k % slots.size()]);
        part.faces[k].injuryMapped = 1;
    }
    return part;
}

// The caller gives the number of materials; it isn't worked out from the faces, so it must exceed
// the highest material they use. Faces on 0 and 1 need 2, which gives texture0.tga and
// texture1.tga.
MshFile makeMshModel(std::vector<MshPart> parts, int materials) {
    MshFile file;
    file.parts = std::move(parts);
    for (int i = 0; i < materials; ++i) {
        MshMaterial m;
        m.number = static_cast<int16_t>(i);
        m.firstTexture = static_cast<int16_t>(i);
        file.materials.push_back(m);
        file.textures.push_back({"texture" + std::to_string(i) + ".tga", static_cast<int16_t>(i)});
    }
    return file;
}
