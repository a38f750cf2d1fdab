// CCreatureObject: the bins and vertex buffers, the per-frame advance (blend, wrap, pose, skin) with the
// normals and the rewrite of the main buffer, and the frame sounds.

#include "engine/Log.h"
#include "models/CpuCaps.h"
#include "models/CreatureObject.h"
#include "models/Math3DNow.h"
#include "models/Skeleton.h"
#include "models/TransformMath.h"
#include "platform/d3d8/D3D8Errors.h"

#include <algorithm>
#include <cmath>

// Sorts a creature's faces into bins by body slot and material, writes them out as plain triangle
// lists, and rewrites the main list as the creature moves. Parts below GetDoubleSidedPartCount go
// to the second buffer, the rest to the main one. A fill sets the bins' triangles and starting
// places and the draw list, and the skinning refresh finds its vertices through them, so bins and
// buffer must come from the same fill. AllocateMainBins has to run before the main buffer is
// created and filled. AdvanceAnimation then blends, wraps, poses, skins and refreshes, in that
// order.
bool CCreatureObject::s_bNormals = true;

namespace {

// Group for faces whose body slot is negative. It is used directly as an index, so the slot arrays
// need at least 23 groups.
constexpr int kNoSlotGroup = 22;
constexpr char kCreatureCreateTag[] = "CCreatureObject - CreateVertexBuffers";

// The bin of a face in a slot: bin m, or in composite mode the first of the slot's first bins that holds
// material m or is free, else bin (m mod their number). Null when the slot has no such bin.
st_material* chooseBin(const SlotBins& slot, int usable, int32_t material, bool composite) {
    // A slot made with no materials has a null bin array, so the count is tested before the array
    // is touched.
    if (usable <= 0) {
        return nullptr;
    }
    // Here the bin index is the material index, and a material past the last bin gives null, which
    // makes the caller skip the face. The material must not be negative; both callers clamp it to
    // 0 first.
    if (!composite) {
        return material < usable ? &slot.pBins[material] : nullptr;
    }
    // Material -1 marks a free bin. The first face of a material claims one, and the next face of
    // that material finds it again as long as no other material has been folded into it.
    for (int b = 0; b < usable; ++b) {
        if (slot.pBins[b].iMaterial == material || slot.pBins[b].iMaterial == -1) {
            return &slot.pBins[b];
        }
    }
    // With 4 usable bins all held by other materials, material 9 goes to bin 1 (9 mod 4) instead
    // of being dropped.
    return &slot.pBins[material % usable];
}

// The alpha of the fill's vertices: (1 - transparency) x 255, truncated, for a transparency in [0, 1].
DWORD opacityByte(float transparency) {
    // The clamp keeps the result within one byte even for a transparency outside its range. A
    // transparency of 0.25 gives 0.75 x 255 = 191.25, stored as 191.
    const float opacity = std::clamp(1.0f - transparency, 0.0f, 1.0f);
    return static_cast<DWORD>(opacity * 255.0f);
}

// The corner's texture coordinates (from the given offset) and its injury coordinates, (0, 0) when the
// face has none.
void writeCoordinates(CreatureVertex& v, const CMeshPart& part, const MeshFace& face, int corner,
                      int32_t texture) {
    // The index is passed in rather than read from the face because a level-of-detail fill may
    // take it from the part's level snapshot.
    const D3DXVECTOR2& uv = part.TexCoord(texture);
    v.u = uv.x;
    v.v = uv.y;
    const D3DXVECTOR2 second = face.bInjuryMapped != 0
                                   ? part.InjuryCoord(face.iBodySlot, face.aiInjuryCoord[corner])
                                   : D3DXVECTOR2(0.0f, 0.0f);
    v.u2 = second.x;
    v.v2 = second.y;
}

// Leaves the colour and both coordinate pairs alone, which lets the per-frame refresh move a
// vertex without restoring the rest of it.
void writePositionAndNormal(CreatureVertex& v, const D3DXVECTOR3& position, const D3DXVECTOR3& normal) {
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.nx = normal.x;
    v.ny = normal.y;
    v.nz = normal.z;
}

} // namespace

// ---- bins ----

void CCreatureObject::MakeSlotBins(std::array<std::vector<st_material>, kSlotGroups>& store,
                                   std::array<SlotBins, kSlotGroups>& slots, int materials, int capacity) {
    for (int s = 0; s < kSlotGroups; ++s) {
        std::vector<st_material>& bins = store[static_cast<size_t>(s)];
        // This resets the bins and may move them in memory, so a draw list filled earlier must not
        // be used afterwards.
        bins.assign(static_cast<size_t>(materials), st_material{});
        for (int j = 0; j < materials; ++j) {
            // Each bin gets the whole capacity, not a share: with 300 faces and 5 materials, any
            // one bin may take all 300, however the faces are spread.
            bins[static_cast<size_t>(j)].iCapacity = capacity;
            bins[static_cast<size_t>(j)].iMaterial = j;
        }
        // The slot only borrows the array, so the store must outlive it and must not be resized on
        // its own. The last field is one bit per group, 8 for group 3.
        slots[static_cast<size_t>(s)] = {bins.empty() ? nullptr : bins.data(), materials, 1u << s};
    }
}

// Sizes the main bins by the faces of the ordinary parts only. With parts of 100, 40 and 60 faces,
// the first of them double-sided, the capacity is 40 + 60 = 100.
void CCreatureObject::AllocateMainBins() {
    m_iMainCapacity = 0;
    for (int p = GetDoubleSidedPartCount(); p < GetPartCount(); ++p) {
        m_iMainCapacity += GetPart(p)->GetFaceCount();
    }
    MakeSlotBins(m_MainBinStore, m_MainSlots, GetMaterialCount(), m_iMainCapacity);
    // The old entries pointed into the bins just replaced, so the list stays empty until the next
    // fill.
    m_MainDrawList.clear();
}

void CCreatureObject::FreeMainBins() {
    // Zero materials leaves every slot with a null array and a count of 0, so a later fill finds
    // no bins and returns before it locks anything.
    MakeSlotBins(m_MainBinStore, m_MainSlots, 0, 0);
    m_MainDrawList = {};
    if (m_pMainBuffer != nullptr) {
        m_pMainBuffer->Release();
        m_pMainBuffer = nullptr;
    }
    m_iMainBufferTriangles = 0;
}

// ---- buffers ----

void CCreatureObject::LogDeviceFailure(const char* tag, HRESULT result) const {
    logDebug("%s: %s\n", tag, DXGetErrorString8(result));
}

// Returns false without a device or when a buffer cannot be created. The main buffer is kept while
// it is large enough, but the second one is made anew whenever there are double-sided faces. If
// the second creation fails, the work on the main buffer has already been done and stays.
bool CCreatureObject::CreateVertexBuffers(int composite) {
    if (m_pDevice == nullptr) {
        return false;
    }
    m_bCompositeFill = composite != 0;
    if (m_bCompositeFill) {
        // Composite mode swaps the counted capacity for a fixed one. The bins keep the capacity
        // they were allocated with, so a fill has to respect both limits.
        m_iMainCapacity = kCompositeCapacity;
    }
    // A buffer made for fewer triangles (an earlier, smaller fill) is made again.
    if (m_pMainBuffer != nullptr && m_iMainBufferTriangles < m_iMainCapacity) {
        m_pMainBuffer->Release();
        m_pMainBuffer = nullptr;
    }
    if (m_pMainBuffer == nullptr && m_iMainCapacity > 0) {
        if (!CreateTriangleBuffer(m_iMainCapacity, &m_pMainBuffer, kCreatureCreateTag)) {
            return false;
        }
        m_iMainBufferTriangles = m_iMainCapacity;
        // A new buffer has no defined contents, so the next refresh must write colours and
        // coordinates too, not just positions and normals.
        m_bMainRefreshed = false;
    }
    const int doubleSided = GetDoubleSidedPartCount();
    // Progressive parts are reset instead of filled here; Render calls UpdateLod before it draws
    // them.
    if (m_bProgressive != 0) {
        for (int p = doubleSided; p < GetPartCount(); ++p) {
            GetPart(p)->reset();
        }
    } else {
        FillMainBuffer(composite);
    }
    int total = 0;
    for (int p = 0; p < doubleSided; ++p) {
        total += GetPart(p)->GetFaceCount();
    }
    // Having no double-sided faces counts as success, and no buffer of size 0 is requested.
    if (total == 0) {
        return true;
    }
    if (m_pSecondBuffer != nullptr) {
        m_pSecondBuffer->Release();
        m_pSecondBuffer = nullptr;
    }
    if (!CreateTriangleBuffer(total, &m_pSecondBuffer, kCreatureCreateTag)) {
        return false;
    }
    m_iSecondTriangles = total;
    // The bins take the face total as their capacity, so they are rebuilt once it is known and
    // before the fill that needs them.
    MakeSlotBins(m_SecondBinStore, m_SecondSlots, GetMaterialCount(), total);
    if (m_bProgressive != 0) {
        for (int p = 0; p < doubleSided; ++p) {
            GetPart(p)->reset();
        }
    } else {
        FillSecondBuffer(composite);
    }
    return true;
}

void CCreatureObject::FillMainBuffer(int composite) {
    // The buffer can be larger than the current capacity, since it is kept when a smaller fill
    // follows, so the lower number is the limit. A capacity of 500 in a buffer for 800 triangles
    // places at most 500.
    FillBuffer(m_MainSlots, m_MainDrawList, m_pMainBuffer, std::min(m_iMainCapacity, m_iMainBufferTriangles),
               GetDoubleSidedPartCount(), GetPartCount(), composite != 0);
}

void CCreatureObject::FillSecondBuffer(int composite) {
    FillBuffer(m_SecondSlots, m_SecondDrawList, m_pSecondBuffer, m_iSecondTriangles, 0,
               GetDoubleSidedPartCount(), composite != 0);
}

// Bins the faces of the parts by slot and material and writes the buffer. Every bin is emptied first,
// and no bin (and not the buffer) takes more triangles than it holds: the faces beyond are left out.
void CCreatureObject::FillBuffer(std::array<SlotBins, kSlotGroups>& slots,
                                 std::vector<st_material*>& drawList, IDirect3DVertexBuffer8* buffer,
                                 int bufferTriangles, int firstPart, int endPart, bool composite) {
    if (buffer == nullptr) {
        return;
    }
    bool anyBins = false;
    for (SlotBins& slot : slots) {
        // Composite mode uses only the first kCompositeBins bins of a slot, yet the loop empties
        // all of them so that no triangles of an earlier fill linger in the rest.
        const int usable = composite ? std::min(kCompositeBins, slot.iCount) : slot.iCount;
        for (int b = 0; b < slot.iCount; ++b) {
            slot.pBins[b].Triangles.clear();
            slot.pBins[b].iCount = 0;
            if (composite && b < usable) {
                slot.pBins[b].iMaterial = -1;
            }
        }
        anyBins = anyBins || usable > 0;
    }
    if (!anyBins) {
        return;
    }
    int placed = 0;
    int leftOut = 0;
    for (int p = firstPart; p < endPart; ++p) {
        ProgressiveMesh* part = GetPart(p);
        for (const MeshFace& face : part->Faces) {
            const SlotBins& slot =
                slots[static_cast<size_t>(face.iBodySlot < 0 ? kNoSlotGroup : face.iBodySlot)];
            // A negative material counts as material 0, which also keeps -1 reserved for the free
            // bins.
            const int32_t material = std::max(face.iMaterial, 0);
            const int usable = composite ? std::min(kCompositeBins, slot.iCount) : slot.iCount;
            st_material* bin = chooseBin(slot, usable, material, composite);
            if (bin == nullptr || bin->iCount >= bin->iCapacity || placed >= bufferTriangles) {
                ++leftOut;
                continue;
            }
            BinTriangle triangle;
            triangle.pPart = part;
            // The bin keeps the address of the face, not a copy, so the part's Faces must not be
            // resized while the bins are in use.
            triangle.pFace = &face;
            for (int i = 0; i < 3; ++i) {
                // The stored corner value is three times the vertex index: 12 stands for vertex 4.
                triangle.aiCorner[i] = face.aiVertex[i] / 3;
                // Marks are only set here and not cleared, and a vertex touched by nothing but
                // left-out faces gets none from this fill.
                part->Skinning.SkinnedFlags[static_cast<size_t>(triangle.aiCorner[i])] = 1;
            }
            bin->Triangles.push_back(triangle);
            ++bin->iCount;
            bin->iMaterial = material;
            ++placed;
        }
    }
    if (leftOut != 0) {
        logDebug("CCreatureObject %s: %d faces left out, the bins are full\n", m_szMeshName, leftOut);
    }
    // Writing waits until all faces are binned, because the place of each bin depends on the
    // counts of the bins before it.
    WriteBins(slots, drawList, buffer, composite, -1);
}

// Writes every bin's triangles, slot by slot, from the bind positions; the draw list gets every bin
// that holds triangles. Level -1 is the full-detail fill (alpha from the transparency), 0 and 1 the
// level-of-detail fills (colours as they are, stepped coordinates when the parts keep them).
void CCreatureObject::WriteBins(std::array<SlotBins, kSlotGroups>& slots, std::vector<st_material*>& drawList,
                                IDirect3DVertexBuffer8* buffer, bool composite, int level) {
    BYTE* data = nullptr;
    // Offset, size and flags of 0 lock the whole buffer and keep its contents.
    const HRESULT result = buffer->Lock(0, 0, &data, 0);
    if (FAILED(result) || data == nullptr) {
        LogDeviceFailure("CCreatureObject - FillMainBuffer", result);
        return;
    }
    if (buffer == m_pMainBuffer) {
        // The vertices are about to return to the bind pose in a new order, so the next refresh
        // has to write them whole.
        m_bMainRefreshed = false;
    }
    drawList.clear();
    auto* out = reinterpret_cast<CreatureVertex*>(data);
    const DWORD alpha = opacityByte(m_fTransparency) << 24;
    int32_t running = 0;
    for (SlotBins& slot : slots) {
        const int usable = composite ? std::min(kCompositeBins, slot.iCount) : slot.iCount;
        for (int b = 0; b < usable; ++b) {
            st_material& bin = slot.pBins[b];
            // Empty bins get a start too. Bins of 4, 0 and 5 triangles start at triangles 0, 4 and
            // 4, so the vertices of the third begin at 3 x 4 = 12.
            bin.iFirstTriangle = running;
            if (bin.iCount > 0) {
                drawList.push_back(&bin);
            }
            for (const BinTriangle& t : bin.Triangles) {
                const CMeshPart& part = *t.pPart;
                const MeshFace& face = *t.pFace;
                // The downcast holds because both binning passes store ProgressiveMesh parts in
                // pPart.
                const auto* levels = level >= 0 ? static_cast<const ProgressiveMesh*>(t.pPart) : nullptr;
                const bool stepped = levels != nullptr && levels->hasDiscreteLevels();
                for (int i = 0; i < 3; ++i) {
                    CreatureVertex& v = *out++;
                    const D3DXVECTOR3& position =
                        part.Skinning.BindPositions[static_cast<size_t>(t.aiCorner[i])];
                    v.x = position.x;
                    v.y = position.y;
                    v.z = position.z;
                    const D3DXVECTOR3 normal =
                        s_bNormals ? part.Normal(face.aiNormal[i]) : D3DXVECTOR3(0, 0, 0);
                    v.nx = normal.x;
                    v.ny = normal.y;
                    v.nz = normal.z;
                    const D3DCOLOR colour = part.Colours[static_cast<size_t>(face.aiColour[i])];
                    // The full-detail fill replaces the stored alpha: colour 0xFF102030 at
                    // transparency 0.5 becomes 0x7F102030, since 127.5 is truncated to 127.
                    v.diffuse = level >= 0 ? colour : (colour & 0x00FFFFFFu) | alpha;
                    // The snapshot is read as three indices per kept face, so corner 2 of kept
                    // face 7 is entry 23. Only BinLevelFaces sets iLevelFace, which is why the
                    // full-detail fill uses the face's own index.
                    const int32_t texture =
                        stepped ? levels->getLevelSnapshot(level)[static_cast<size_t>(t.iLevelFace * 3 + i)]
                                : face.aiTexCoord[i];
                    writeCoordinates(v, part, face, i, texture);
                }
                ++running;
            }
        }
    }
    buffer->Unlock();
}

// The faces of each part at the vertex count of the detail factor, without those whose mapped corners
// coincide; the vertices used are marked. Every bin is emptied first.
void CCreatureObject::BinLevelFaces(std::array<SlotBins, kSlotGroups>& slots, int firstPart, int endPart,
                                    int bufferTriangles) {
    for (SlotBins& slot : slots) {
        for (int b = 0; b < slot.iCount; ++b) {
            slot.pBins[b].Triangles.clear();
            slot.pBins[b].iCount = 0;
        }
    }
    int placed = 0;
    for (int p = firstPart; p < endPart; ++p) {
        ProgressiveMesh* part = GetPart(p);
        // The vertex count is worked out once per part, so all its kept faces are mapped to the
        // same level.
        const int count = part->levelVertexCount(GetDetailFactor());
        const std::vector<MeshFace>& kept = part->getKeptFaces();
        for (size_t k = 0; k < kept.size(); ++k) {
            const MeshFace& face = kept[k];
            const SlotBins& slot =
                slots[static_cast<size_t>(face.iBodySlot < 0 ? kNoSlotGroup : face.iBodySlot)];
            // Composite is passed as false, so the bin index equals the material here whichever
            // mode the last full fill used.
            st_material* bin = chooseBin(slot, slot.iCount, std::max(face.iMaterial, 0), false);
            BinTriangle triangle;
            triangle.pPart = part;
            triangle.pFace = &face;
            triangle.iLevelFace = static_cast<int32_t>(k);
            // The mapping comes last in the test: it fills aiCorner, and is needed only once the
            // bin and the buffer are known to have room. A false result drops the face.
            if (bin == nullptr || bin->iCount >= bin->iCapacity || placed >= bufferTriangles ||
                !part->mapKeptFace(static_cast<int>(k), count, triangle.aiCorner)) {
                continue;
            }
            for (int32_t corner : triangle.aiCorner) {
                part->Skinning.SkinnedFlags[static_cast<size_t>(corner)] = 1;
            }
            bin->Triangles.push_back(triangle);
            ++bin->iCount;
            ++placed;
        }
    }
}

void CCreatureObject::FillMainLodBuffer(int level) {
    if (m_pMainBuffer == nullptr) {
        return;
    }
    BinLevelFaces(m_MainSlots, GetDoubleSidedPartCount(), GetPartCount(), m_iMainBufferTriangles);
    // The mask limits the level to 0 or 1, so WriteBins is never handed -1, its mark for the
    // full-detail fill. A level of 3 becomes 1.
    WriteBins(m_MainSlots, m_MainDrawList, m_pMainBuffer, false, level & 1);
}

void CCreatureObject::FillSecondLodBuffer(int level) {
    if (m_pSecondBuffer == nullptr) {
        return;
    }
    BinLevelFaces(m_SecondSlots, 0, GetDoubleSidedPartCount(), m_iSecondTriangles);
    WriteBins(m_SecondSlots, m_SecondDrawList, m_pSecondBuffer, false, level & 1);
}

// ---- the per-frame advance ----

// The queued animation becomes the current one, playing from the caller's frame.
void CCreatureObject::FinishBlend(int32_t frame) {
    // Needs a queued animation, because its tracks are read below; AdvanceAnimation tests for one
    // before it calls.
    m_fBlendWeight = 0.0f;
    // The old animation goes back to the cache before its pointer is overwritten. The queued one
    // only changes role, so it is not released.
    m_AnimationCache.Release(m_pCurrentAnimation);
    m_pCurrentAnimation = m_pQueuedAnimation;
    m_pQueuedAnimation = nullptr;
    if (m_pSkeleton != nullptr) {
        // When the tracks do not fit, the skeleton gets null for both arrays, so it does not go on
        // pointing at those of the animation just released.
        const bool fits = TracksFit(*m_pCurrentAnimation);
        m_pSkeleton->setAllTrackModes(false, 0.0f, false, 0.0f);
        m_pSkeleton->setBoneTracks(fits ? m_pCurrentAnimation->ppKeyTracks : nullptr);
        m_pSkeleton->setBoneInfos(fits ? m_pCurrentAnimation->ppAnimationInfos : nullptr);
    }
    m_bBlending = 0;
    m_iCurrentFrame = frame;
}

// Returns 0 and leaves both outputs untouched until the animations are loaded. It does not step
// the current frame itself: outside a blend it only brings the caller's progress back into range,
// then poses and skins.
int32_t CCreatureObject::AdvanceAnimation(uint8_t* blending, int32_t* frameCounter, int32_t, uint8_t wrap) {
    if (m_bAnimationsLoaded == 0) {
        return 0;
    }
    if (m_bBlending != 0 && m_pQueuedAnimation != nullptr) {
        *frameCounter += m_iFrameStep;
        m_iBlendFrame = *frameCounter;
        // At blend frame 3 of 12 the weight is 0.25. A length of 0 with a counter of 0 or more
        // fails this test and finishes the blend, so the division is not reached.
        if (m_iBlendFrame < m_iBlendLength) {
            m_fBlendWeight = static_cast<float>(m_iBlendFrame) / static_cast<float>(m_iBlendLength);
            if (m_pSkeleton != nullptr) {
                m_pSkeleton->setAllTrackModes(true, m_fBlendWeight, true, m_fBlendWeight);
                m_pSkeleton->setBlendFrame(m_iBlendFrame);
            }
        } else {
            // The new animation carries on from the frame counter instead of restarting, so the
            // motion does not jump back when the blend ends.
            FinishBlend(*frameCounter);
        }
    }
    *blending = m_bBlending;
    // Tested after the blend step, so a frame handed over by a finished blend is also fitted to
    // the range of the animation that has just become current.
    if (m_pCurrentAnimation != nullptr && m_iCurrentFrame > m_pCurrentAnimation->GetLastFrame()) {
        m_iCurrentFrame = wrapAnimationFrame(m_iCurrentFrame, m_pCurrentAnimation->GetFirstFrame(),
                                             m_pCurrentAnimation->GetLastFrame(), wrap != 0);
    }
    if (m_bPosing != 0 && m_pSkeleton != nullptr) {
        m_pSkeleton->Pose(m_iCurrentFrame);
    }
    // Skinning uses the pose set above, and the refresh reads the skinned positions, so this order
    // must stay. With posing off, the parts are still skinned from the skeleton as it stands.
    if (m_pSkeleton != nullptr) {
        SkinParts();
        RefreshSkinnedVertices();
    }
    return m_iCurrentFrame;
}

// Per vertex of the ordinary parts: the mean of the unit normals of the drawn triangles around it (not
// normalised again); a vertex no drawn triangle uses keeps a zero normal.
void CCreatureObject::AverageNormals() {
    const bool fast = useFastMath();
    for (int p = GetDoubleSidedPartCount(); p < GetPartCount(); ++p) {
        CMeshPart* part = GetPart(p);
        // Sums and counts build up over the triangles, so both start from zero on each call.
        part->VertexNormals.assign(static_cast<size_t>(part->GetVertexCount()),
                                   D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        part->VertexFaceCounts.assign(static_cast<size_t>(part->GetVertexCount()), 0);
    }
    // Walking the draw list means that faces left out of the buffer add nothing. The positions
    // must already be skinned for this frame.
    for (const st_material* bin : m_MainDrawList) {
        for (const BinTriangle& t : bin->Triangles) {
            CMeshPart& part = *t.pPart;
            const std::vector<D3DXVECTOR3>& skinned = part.Skinning.SkinnedPositions;
            const D3DXVECTOR3& p0 = skinned[static_cast<size_t>(t.aiCorner[0])];
            const D3DXVECTOR3& p1 = skinned[static_cast<size_t>(t.aiCorner[1])];
            const D3DXVECTOR3& p2 = skinned[static_cast<size_t>(t.aiCorner[2])];
            D3DXVECTOR3 normal;
            if (fast) {
                D3DXVECTOR3 a, b;
                Vec3Sub3DNow(&a, &p1, &p0);
                Vec3Sub3DNow(&b, &p2, &p0);
                Vec3Cross3DNow(&normal, &a, &b);
                Vec3Normalize3DNow(&normal, &normal);
            } else {
                // Both edges start at corner 0, so the winding decides the side: corners (0,0,0),
                // (1,0,0) and (0,1,0) give the normal (0,0,1).
                normal = vecCross(p1 - p0, p2 - p0);
                vecNormalize(normal);
            }
            for (int32_t corner : t.aiCorner) {
                D3DXVECTOR3& sum = part.VertexNormals[static_cast<size_t>(corner)];
                if (fast) {
                    Vec3Add3DNow(&sum, &sum, &normal);
                } else {
                    sum += normal;
                }
                ++part.VertexFaceCounts[static_cast<size_t>(corner)];
            }
        }
    }
    for (int p = GetDoubleSidedPartCount(); p < GetPartCount(); ++p) {
        CMeshPart* part = GetPart(p);
        for (size_t v = 0; v < part->VertexNormals.size(); ++v) {
            const int32_t count = part->VertexFaceCounts[v];
            // Unused vertices are skipped because their count of 0 would be the divisor.
            if (count == 0) {
                continue;
            }
            D3DXVECTOR3& normal = part->VertexNormals[v];
            if (fast) {
                Vec3Scale3DNow(&normal, &normal, 1.0f / static_cast<float>(count));
            } else {
                // Unit normals (1,0,0) and (0,1,0) average to (0.5,0.5,0), about 0.71 long, so
                // code that needs unit length has to divide by the length itself.
                normal /= static_cast<float>(count);
            }
        }
    }
}

// Returns false when there is no main buffer or the lock fails; the refreshed flag then keeps its
// value, so a whole write that is still due is tried again next time.
bool CCreatureObject::RefreshSkinnedVertices() {
    if (m_pMainBuffer == nullptr) {
        return false;
    }
    if (s_bNormals) {
        AverageNormals();
    }
    BYTE* data = nullptr;
    const HRESULT result = m_pMainBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result) || data == nullptr) {
        LogDeviceFailure("CCreatureObject - RefreshSkinnedVertices", result);
        return false;
    }
    auto* vertices = reinterpret_cast<CreatureVertex*>(data);
    const float inflation = g_fSkinInflation;
    const bool whole = !m_bMainRefreshed;
    // Once colours and coordinates are in the buffer, only positions and normals change from frame
    // to frame, so the shorter loop is enough. Inflation needs the full loop because it shifts
    // each position.
    if (s_bNormals && inflation == 0.0f && !whole) {
        WriteMovedCorners(vertices);
        m_pMainBuffer->Unlock();
        return true;
    }
    for (const st_material* bin : m_MainDrawList) {
        CreatureVertex* out = vertices + 3 * static_cast<size_t>(bin->iFirstTriangle);
        for (const BinTriangle& t : bin->Triangles) {
            const CMeshPart& part = *t.pPart;
            const MeshFace& face = *t.pFace;
            for (int i = 0; i < 3; ++i) {
                CreatureVertex& v = *out++;
                const size_t corner = static_cast<size_t>(t.aiCorner[i]);
                D3DXVECTOR3 position = part.Skinning.SkinnedPositions[corner];
                const D3DXVECTOR3 normal =
                    s_bNormals ? part.VertexNormals[corner] : part.Normal(face.aiNormal[i]);
                if (inflation != 0.0f) {
                    const float length = std::sqrt(vecDot(normal, normal));
                    // Dividing by the length makes the shift equal to the inflation even for a
                    // short averaged normal: at length 0.5 and inflation 0.1 the factor is 0.2,
                    // and the vertex moves 0.1. A zero normal gives no direction, so that vertex
                    // stays put.
                    if (length > 0.0f) {
                        position += normal * (inflation / length);
                    }
                }
                writePositionAndNormal(v, position, normal);
                if (whole) {
                    // The whole write replaces the colours of the fill with opaque white; later
                    // refreshes leave them as they are.
                    v.diffuse = 0xFFFFFFFFu;
                    writeCoordinates(v, part, face, i, face.aiTexCoord[i]);
                }
            }
        }
    }
    m_pMainBuffer->Unlock();
    m_bMainRefreshed = true;
    return true;
}

// Expects a buffer that has been written whole once, and vertex normals averaged for this frame.
// Corners are visited in the order WriteBins used, or they would land on the wrong vertices.
void CCreatureObject::WriteMovedCorners(CreatureVertex* vertices) const {
    for (const st_material* bin : m_MainDrawList) {
        CreatureVertex* out = vertices + 3 * static_cast<size_t>(bin->iFirstTriangle);
        for (const BinTriangle& t : bin->Triangles) {
            // Fetched for each triangle because one bin can hold triangles of several parts.
            const D3DXVECTOR3* positions = t.pPart->Skinning.SkinnedPositions.data();
            const D3DXVECTOR3* normals = t.pPart->VertexNormals.data();
            for (const int32_t corner : t.aiCorner) {
                writePositionAndNormal(*out++, positions[corner], normals[corner]);
            }
        }
    }
}

// ---- frame sounds ----

void CCreatureObject::PlayFrameSounds(int32_t id, int32_t frame, uint8_t blending, int32_t queuedId,
                                      int32_t queuedFrame, CSoundItemOwner* owner, float x, float y,
                                      float z) {
    CreatureAnimation* animation = FindAnimation(id);
    if (animation == nullptr) {
        return;
    }
    const int32_t step = m_iFrameStep;
    // The sounds cover the step just taken: frame 10 with a step of 2 asks for the events from
    // frame 8 over 2 frames.
    const int32_t start = frame - step;
    if (blending == 0) {
        // A negative start means the animation has not yet run for a full step, so nothing is
        // played.
        if (start >= 0) {
            animation->PlaySoundEvents(start, step, x, y, z, owner);
        }
        return;
    }
    if (start > 0) {
        animation->PlaySoundEvents(start, step, x, y, z, owner);
    }
    // During a blend the queued animation sounds too, by its own frame. It is not reached when the
    // first animation is not found, since that returns early.
    CreatureAnimation* queued = FindAnimation(queuedId);
    if (queued != nullptr && queuedFrame - step >= 0) {
        queued->PlaySoundEvents(queuedFrame - step, step, x, y, z, owner);
    }
}
