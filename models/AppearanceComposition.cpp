// The character appearance composition: the worn body-part models, the head and the race's defaults
// merged into one part of a CCreatureParams (seams welded), their materials with a skin texture painted
// from the race image, and the switching of the race base model between composites.

#include "engine/Log.h"
#include "engine/PsdImage.h"
#include "engine/TextureManager.h"
#include "models/CreatureObject.h"
#include "models/CreatureParams.h"
#include "models/PointBody.h"
#include "models/SeamWelds.h"
#include "models/Skeleton.h"
#include "platform/d3d8/D3D8Errors.h"
#include "platform/sys/NeverDestroyed.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Compared with a squared distance, which saves the root; it equals about 0.0022 units.
constexpr float kWeldDistanceSquared = 0.000005f;

using SeamPartnerTable = std::array<std::vector<int>, kBodySlotCount>;

// The slots whose seam points of another model are welded to the seam points of slot s. Never
// destroyed: a frame composes the appearance of a newcomer, also while an exit() runs the static
// destructors.
const std::vector<int>& seamPartners(int slot) {
    // Row s lists the partners of slot s. Each partner number is higher than its row, so a pair of
    // slots stands in the table once, and FindWelds has to try two models in both orders.
    static const NeverDestroyed<SeamPartnerTable> table(SeamPartnerTable{{
        {1, 6, 8},
        {6, 7},
        {3, 4, 5, 7, 8, 11, 12, 15, 18, 19},
        {4, 7, 15, 18},
        {7, 8},
        {7, 12, 19},
        {7},
        {8, 11, 12, 15, 18, 19},
        {9, 11},
        {10},
        {},
        {},
        {13},
        {14},
        {},
        {16, 18},
        {17},
        {},
        {},
        {20},
        {21},
        {},
    }});
    return (*table)[static_cast<size_t>(slot)];
}

// The skin colours that bits 4 to 7 of an appearance word choose.
constexpr uint32_t kSkinColours[16] = {0x4D352B, 0x5F3923, 0xFBFFB0, 0xD6CBA0, 0x5A3030, 0x2D3938,
                                       0x9E9283, 0x401E1E, 0x291212, 0xFBFFB3, 0xB1B1B1, 0x4F1313,
                                       0x412C10, 0xF0F0F0, 0x422F2F, 0x371B00};

// Rewritten by each composition that reaches FindWelds, so seamWelds() shows the last one,
// whatever model it was for.
std::vector<SeamWeld> g_SeamWelds;

// Both formats use four bytes a pixel, which lets head rows be copied as plain bytes into the
// X8R8G8B8 skin.
bool isWide(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Groups count from 1 to 5; no other value may be passed.
const char* slotGroup(int group) {
    static const char* const names[] = {"slot1", "slot2", "slot3", "slot4", "slot5"};
    return names[group - 1];
}

} // namespace

const std::vector<SeamWeld>& seamWelds() {
    return g_SeamWelds;
}

// One composition on a race base model into a target.
class AppearanceComposer {
public:
    AppearanceComposer(CCreatureObject& base, CCreatureParams& target) : m_Base(base), m_Target(target) {}

    bool Compose(const std::vector<CCreatureObject*>& parts, CCreatureObject* head, const int32_t* appearance,
                 int32_t race);

private:
    // A chosen model, its first ordinary part and its bases in the composite.
    struct Chosen {
        CCreatureObject* pModel;
        CMeshPart* pPart;
        uint32_t nMask;
        int32_t iVertexBase = 0; // 3 x vertex
        int32_t iFaceBase = 0;
        int32_t iTexBase = 0; // 2 x pair
    };

    void Choose(const std::vector<CCreatureObject*>& parts, CCreatureObject* head);
    void Consider(CCreatureObject* model);
    bool FitsCapacities() const;
    void AppendModels();
    void AppendModel(Chosen& chosen, int32_t materialBase);
    void CopyMarkers(const CCreatureObject& model);
    void BuildInfluences();
    void FindWelds();
    void FindWeldsBetween(const Chosen& x, int yIndex, std::vector<uint8_t>& dropped);
    void ApplyWelds();
    void BuildMaterials(CCreatureObject* head, const int32_t* appearance, int32_t race);
    IDirect3DTexture8* PaintSkin(IDirect3DTexture8* headTexture, const int32_t* appearance, int32_t race);
    bool MakeSkinTexture(const D3DSURFACE_DESC& head);
    void CopyHeadPixels(IDirect3DTexture8* headTexture, const D3DSURFACE_DESC& desc);
    static void ChooseLayers(PsdImage& image, const int32_t* appearance, int32_t race);

    CCreatureObject& m_Base;
    CCreatureParams& m_Target;
    // The order is that of choice, and geometry and materials are appended in it. Seam welds name
    // a model by its index here, so the list must not change once Choose is done.
    std::vector<Chosen> m_Chosen;
    // The union of the chosen models' slot masks.
    uint32_t m_nTaken = 0;
};

void AppearanceComposer::Consider(CCreatureObject* model) {
    if (model == nullptr) {
        return;
    }
    for (const Chosen& chosen : m_Chosen) {
        if (chosen.pModel == model) {
            return;
        }
    }
    uint32_t mask = 0;
    model->GetUsedSlotMask(&mask);
    CMeshPart* part = model->GetCompositePart();
    // A model is taken whole or not at all. With slots 0x6 taken, a model with mask 0xC is left
    // out because of the shared bit 0x4, although its other slot is still free.
    if (part == nullptr || (mask & m_nTaken) != 0) {
        return;
    }
    m_Chosen.push_back({model, part, mask});
    m_nTaken |= mask;
}

// Earlier models win their slots, so the order is the priority: worn parts, then the head, then
// the race's defaults, which only fill what is left. Defaults considered first would shut out the
// worn parts.
void AppearanceComposer::Choose(const std::vector<CCreatureObject*>& parts, CCreatureObject* head) {
    for (CCreatureObject* model : parts) {
        Consider(model);
    }
    Consider(head);
    for (CCreatureObject* model : m_Base.m_PartMeshes) {
        Consider(model);
    }
}

// Runs before the target's geometry is touched, so a refusal costs nothing already composed.
// Injury coordinates have one array per slot, hence only the fullest slot is held against the
// limit.
bool AppearanceComposer::FitsCapacities() const {
    size_t vertices = 0, faces = 0, coords = 0, materials = 0;
    std::array<size_t, kBodySlotCount> injuries{};
    for (const Chosen& c : m_Chosen) {
        vertices += static_cast<size_t>(c.pPart->GetVertexCount());
        faces += c.pPart->Faces.size();
        coords += c.pPart->TexCoords.size();
        materials += static_cast<size_t>(c.pModel->GetMaterialCount());
        for (int s = 0; s < kBodySlotCount; ++s) {
            injuries[static_cast<size_t>(s)] += c.pPart->InjuryCoords[static_cast<size_t>(s)].size();
        }
    }
    const size_t mostInjuries = *std::max_element(injuries.begin(), injuries.end());
    if (vertices > CCreatureParams::kMaxVertices || faces > CCreatureParams::kMaxFaces ||
        coords > CCreatureParams::kMaxTexCoords || materials > CCreatureParams::kMaxMaterials ||
        mostInjuries > CCreatureParams::kMaxInjuryCoords) {
        logDebug("ComposeAppearance %s: %zu vertices, %zu faces, %zu coordinates, %zu materials, %zu injury "
                 "coordinates in one slot exceed the composite; the character keeps its body\n",
                 m_Base.GetMeshName(), vertices, faces, coords, materials, mostInjuries);
        return false;
    }
    return true;
}

// The geometry of one model appended at the running bases: positions, coordinates, faces (indices
// moved by the bases, normals and colours per composite vertex), injury coordinates by slot, injury
// records of its slots and copies of its marker bodies.
void AppearanceComposer::AppendModel(Chosen& chosen, int32_t materialBase) {
    CompositeGeometry& g = m_Target.m_Geometry;
    const CMeshPart& part = *chosen.pPart;
    // The bases are taken before anything is appended. After 100 vertices and 120 coordinate pairs
    // they are 300 and 240, so a corner's vertex index 6 becomes 306, which is composite vertex
    // 102.
    chosen.iVertexBase = 3 * static_cast<int32_t>(g.BindPositions.size());
    chosen.iTexBase = 2 * static_cast<int32_t>(g.TexCoords.size());
    chosen.iFaceBase = static_cast<int32_t>(g.Faces.size());
    std::array<int32_t, kBodySlotCount> injuryBase{};
    for (int s = 0; s < kBodySlotCount; ++s) {
        injuryBase[static_cast<size_t>(s)] =
            2 * static_cast<int32_t>(g.InjuryCoords[static_cast<size_t>(s)].size());
    }
    const auto vertices = part.Skinning.BindPositions.begin();
    g.BindPositions.insert(g.BindPositions.end(), vertices, vertices + part.GetVertexCount());
    g.Normals.resize(g.BindPositions.size(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    g.TexCoords.insert(g.TexCoords.end(), part.TexCoords.begin(), part.TexCoords.end());
    for (const MeshFace& source : part.Faces) {
        MeshFace face = source;
        for (int i = 0; i < 3; ++i) {
            face.aiVertex[i] += chosen.iVertexBase;
            face.aiTexCoord[i] += chosen.iTexBase;
            // Normals and colours are kept per composite vertex.
            g.Normals[static_cast<size_t>(face.aiVertex[i] / 3)] = part.Normal(source.aiNormal[i]);
            // Normals now run parallel to the positions, so the normal index equals the vertex
            // index (306) while the colour index is the plain vertex number (102). Where corners
            // share a vertex, the normal of the last one visited stays.
            face.aiNormal[i] = face.aiVertex[i];
            face.aiColour[i] = face.aiVertex[i] / 3;
            // Vertex record numbers belong to the source part and mean nothing in the composite;
            // ApplyWelds looks them up in the source faces instead.
            face.aiVertexRecord[i] = -1;
            if (face.bInjuryMapped != 0) {
                face.aiInjuryCoord[i] += injuryBase[static_cast<size_t>(face.iBodySlot)];
            }
        }
        // A face without a material keeps its -1; moving it by the base would give it another
        // model's material.
        if (face.iMaterial != -1) {
            face.iMaterial += materialBase;
        }
        face.iFaceNumber = static_cast<int32_t>(g.Faces.size());
        g.Faces.push_back(face);
    }
    for (int s = 0; s < kBodySlotCount; ++s) {
        const auto& coords = part.InjuryCoords[static_cast<size_t>(s)];
        auto& into = g.InjuryCoords[static_cast<size_t>(s)];
        into.insert(into.end(), coords.begin(), coords.end());
        // The masks of the chosen models do not overlap, so each slot's injury record has at most
        // one source.
        if ((chosen.nMask & (1u << s)) != 0) {
            m_Target.m_aInjuries[static_cast<size_t>(s)].CopyFrom(
                chosen.pModel->m_aInjuries[static_cast<size_t>(s)]);
        }
    }
    CopyMarkers(*chosen.pModel);
}

// Each marker (kind-3) body of the model becomes a body of the base model on the base model's bone.
void AppearanceComposer::CopyMarkers(const CCreatureObject& model) {
    for (const auto& body : model.m_PointBodies) {
        if (body->getKind() != kBodySegmentB) {
            continue;
        }
        auto copy = std::make_unique<CPointBody>();
        copy->storePoints(body->getPoints(), body->getKind());
        copy->setThreshold(body->getThreshold());
        copy->setValueD(body->getValueD());
        copy->setBoneIndex(body->getBoneIndex());
        // A body with bone index 0 gets no bone pointer.
        if (body->getBoneIndex() != 0) {
            copy->setBone(m_Base.GetBone(body->getBoneIndex()));
        }
        m_Base.AddPointBody(std::move(copy), true);
    }
}

void AppearanceComposer::AppendModels() {
    CompositeGeometry& g = m_Target.m_Geometry;
    g.BindPositions.clear();
    g.TexCoords.clear();
    g.Faces.clear();
    g.Normals.clear();
    for (auto& coords : g.InjuryCoords) {
        coords.clear();
    }
    // Cleared for all slots, so that one no chosen model covers does not keep the injuries of the
    // previous composition.
    for (BodySlotInjuries& injuries : m_Target.m_aInjuries) {
        injuries.Release();
        injuries.Initialise();
    }
    // Must come before the loop: AppendModel adds the new marker bodies to the base, and deleting
    // later would lose them.
    m_Base.DeletePointBodies();
    int32_t materialBase = 0;
    for (Chosen& chosen : m_Chosen) {
        AppendModel(chosen, materialBase);
        // Counts the materials in the same order in which BuildMaterials joins them; the two loops
        // must stay in step or faces take the wrong material.
        materialBase += chosen.pModel->GetMaterialCount();
    }
    const size_t vertices = g.BindPositions.size();
    g.iVertexCount = static_cast<int32_t>(vertices);
    // The per-vertex arrays are sized once, after all models are in. Welding later redirects face
    // corners but removes no vertex, so these sizes and the bases stay valid.
    g.SkinnedPositions = g.BindPositions;
    g.SkinnedFlags.assign(vertices, 1);
    g.Colours.assign(vertices, 0xFFFFFFFFu);
    g.VertexNormals.assign(vertices, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    g.VertexFaceCounts.assign(vertices, 0);
}

// One list per bone of the race skeleton: the chosen models' lists of that bone, moved by their bases.
void AppearanceComposer::BuildInfluences() {
    std::vector<InfluenceList>& lists = m_Target.m_Geometry.InfluenceLists;
    lists.assign(static_cast<size_t>(std::max(m_Base.GetBoneCount(), 0)), InfluenceList{});
    for (const Chosen& chosen : m_Chosen) {
        const std::vector<InfluenceList>& own = chosen.pPart->Skinning.influenceLists();
        // Bones are matched by index alone, so the models must share the race skeleton's
        // numbering. Lists beyond its bone count are skipped.
        for (size_t b = 0; b < lists.size() && b < own.size(); ++b) {
            for (SkinInfluence influence : own[b].Entries) {
                influence.iFloatOffset += chosen.iVertexBase;
                lists[b].Entries.push_back(influence);
            }
        }
    }
}

// Seam points of model Y (slot t) within the weld distance of a seam point of model X (slot s, t a
// partner of s) are dropped for X's point, each dropped point once.
void AppearanceComposer::FindWeldsBetween(const Chosen& x, int yIndex, std::vector<uint8_t>& dropped) {
    const Chosen& y = m_Chosen[static_cast<size_t>(yIndex)];
    const std::vector<D3DXVECTOR3>& positions = m_Target.m_Geometry.BindPositions;
    for (int s = 0; s < kBodySlotCount; ++s) {
        for (const SlotFaceEntry& kept : x.pPart->SlotFaces[static_cast<size_t>(s)]) {
            // Position indices count floats, three to a vertex, so they are divided by 3 wherever
            // a vertex is looked up.
            const int32_t xi = kept.iPositionIndex + x.iVertexBase;
            for (int t : seamPartners(s)) {
                for (const SlotFaceEntry& other : y.pPart->SlotFaces[static_cast<size_t>(t)]) {
                    const int32_t yi = other.iPositionIndex + y.iVertexBase;
                    const D3DXVECTOR3 d =
                        positions[static_cast<size_t>(xi / 3)] - positions[static_cast<size_t>(yi / 3)];
                    if (dropped[static_cast<size_t>(yi / 3)] != 0 ||
                        d.x * d.x + d.y * d.y + d.z * d.z > kWeldDistanceSquared) {
                        continue;
                    }
                    dropped[static_cast<size_t>(yi / 3)] = 1;
                    // The two vertices are stored as composite indices, but the face number is
                    // still the one inside model Y; ApplyWelds adds Y's face base.
                    g_SeamWelds.push_back({xi, yi, yIndex, other.iFaceNumber, other.iCorner});
                }
            }
        }
    }
}

void AppearanceComposer::FindWelds() {
    g_SeamWelds.clear();
    // One flag per composite vertex, shared by all pairs of models, so a vertex dropped for one
    // neighbour is not redirected again for another.
    std::vector<uint8_t> dropped(m_Target.m_Geometry.BindPositions.size(), 0);
    for (size_t x = 0; x < m_Chosen.size(); ++x) {
        for (size_t y = 0; y < m_Chosen.size(); ++y) {
            if (x != y) {
                FindWeldsBetween(m_Chosen[x], static_cast<int>(y), dropped);
            }
        }
    }
}

// The recorded corner takes the kept vertex, and so does the dropped vertex's corner in every face of
// Y that shares that vertex.
void AppearanceComposer::ApplyWelds() {
    std::vector<MeshFace>& faces = m_Target.m_Geometry.Faces;
    for (const SeamWeld& weld : g_SeamWelds) {
        const Chosen& y = m_Chosen[static_cast<size_t>(weld.iModel)];
        faces[static_cast<size_t>(y.iFaceBase + weld.iFace)].aiVertex[weld.iCorner] = weld.iKept;
        const MeshFace& source = y.pPart->Faces[static_cast<size_t>(weld.iFace)];
        const int32_t record = source.aiVertexRecord[weld.iCorner];
        // Without a usable vertex record the other faces on this vertex are unknown, and only the
        // recorded corner moves.
        if (record < 0 || record >= static_cast<int32_t>(y.pPart->VertexRecords.size())) {
            continue;
        }
        for (int32_t f : y.pPart->VertexRecords[static_cast<size_t>(record)].Faces) {
            MeshFace& face = faces[static_cast<size_t>(y.iFaceBase + f)];
            // Composite faces already hold moved indices, so the search is for the composite
            // index. A face whose corner was redirected before, such as the recorded one, no
            // longer matches and is left alone.
            int32_t* corner = std::find(std::begin(face.aiVertex), std::end(face.aiVertex), weld.iDropped);
            if (corner != std::end(face.aiVertex)) {
                *corner = weld.iKept;
            }
        }
    }
}

// ---- materials and the skin ----

void AppearanceComposer::ChooseLayers(PsdImage& image, const int32_t* appearance, int32_t race) {
    // Everything is switched off first so that no layer outside the five choices below stays
    // visible.
    image.EnableAllLayers(false);
    for (int group = 1; group <= 5; ++group) {
        // The low four bits pick the layer and the next four the colour: a word of 0x25 means
        // layer 5 and kSkinColours[2], 0xFBFFB0. Words 1 to 5 are read, so the array needs at
        // least six.
        image.EnableLayer(slotGroup(group), appearance[group] & 0x0F, true);
    }
    const auto colour = [&](int word) { return kSkinColours[(appearance[word] >> 4) & 0x0F]; };
    if (race == 0) {
        for (int group = 2; group <= 5; ++group) {
            image.SetLayerColor(slotGroup(group), 0);
        }
        return;
    }
    // Each coloured group takes its colour from the word one below its own number, and race 3
    // leaves slot3 as the image has it.
    image.SetLayerColor("slot2", colour(1));
    if (race != 3) {
        image.SetLayerColor("slot3", colour(2));
    }
    image.SetLayerColor("slot4", colour(3));
    image.SetLayerColor("slot5", colour(4));
}

// A skin texture of the head texture's size (made again when the size changed).
bool AppearanceComposer::MakeSkinTexture(const D3DSURFACE_DESC& head) {
    // A reference to the target's own pointer, so the release and the creation below update the
    // target directly.
    IDirect3DTexture8*& skin = m_Target.m_pSkinTexture;
    if (skin != nullptr) {
        D3DSURFACE_DESC own{};
        skin->GetLevelDesc(0, &own);
        if (own.Width == head.Width && own.Height == head.Height) {
            return true;
        }
        skin->Release();
        skin = nullptr;
    }
    IDirect3DDevice8* device = m_Base.GetDevice();
    if (device == nullptr) {
        return false;
    }
    // One level, 32 bits whatever the head's format, in the managed pool, which Direct3D restores
    // after a lost device.
    const HRESULT result =
        device->CreateTexture(head.Width, head.Height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &skin);
    if (FAILED(result)) {
        logDebug("ComposeAppearance: skin texture: %s\n", DXGetErrorString8(result));
        skin = nullptr;
        return false;
    }
    return true;
}

// The head's pixels row by row at the smaller pitch; only a 32-bit head is copied, any other leaves the
// skin cleared.
void AppearanceComposer::CopyHeadPixels(IDirect3DTexture8* headTexture, const D3DSURFACE_DESC& desc) {
    IDirect3DTexture8* skin = m_Target.m_pSkinTexture;
    D3DLOCKED_RECT to{};
    HRESULT result = skin->LockRect(0, &to, nullptr, 0);
    if (FAILED(result)) {
        logDebug("ComposeAppearance: skin lock: %s\n", DXGetErrorString8(result));
        return;
    }
    auto* out = static_cast<uint8_t*>(to.pBits);
    D3DLOCKED_RECT from{};
    const bool wide = isWide(desc.Format);
    // A head of another format is never locked; the E_FAIL only steers the code into the clearing
    // branch.
    result = wide ? headTexture->LockRect(0, &from, nullptr, D3DLOCK_READONLY) : E_FAIL;
    if (wide && FAILED(result)) {
        logDebug("ComposeAppearance: head lock: %s\n", DXGetErrorString8(result));
    }
    const bool copy = wide && SUCCEEDED(result);
    // Each texture may pad its rows differently: with pitches of 1024 and 1088 bytes, 1024 are
    // copied, and each side still advances by its own pitch.
    const size_t row =
        copy ? static_cast<size_t>(std::min(to.Pitch, from.Pitch)) : static_cast<size_t>(to.Pitch);
    for (UINT y = 0; y < desc.Height; ++y) {
        uint8_t* target = out + static_cast<size_t>(y) * static_cast<size_t>(to.Pitch);
        if (copy) {
            std::memcpy(target, static_cast<const uint8_t*>(from.pBits) + static_cast<size_t>(y) * from.Pitch,
                        row);
        } else {
            std::memset(target, 0, row);
        }
    }
    if (copy) {
        headTexture->UnlockRect(0);
    }
    skin->UnlockRect(0);
}

IDirect3DTexture8* AppearanceComposer::PaintSkin(IDirect3DTexture8* headTexture, const int32_t* appearance,
                                                 int32_t race) {
    D3DSURFACE_DESC desc{};
    if (FAILED(headTexture->GetLevelDesc(0, &desc)) || !MakeSkinTexture(desc)) {
        return nullptr;
    }
    CopyHeadPixels(headTexture, desc);
    PsdImage& image = raceImageFor(race);
    g_pRaceImage = &image;
    // Without appearance words the image is rendered with the layers and colours it already has.
    if (appearance != nullptr) {
        ChooseLayers(image, appearance, race);
    }
    // A failed render is only logged; the texture is still returned. No reference is added for the
    // caller, because the target keeps the texture.
    const HRESULT result = image.RenderLayers(nullptr, m_Target.m_pSkinTexture);
    if (FAILED(result)) {
        logDebug("ComposeAppearance: race image: %s\n", DXGetErrorString8(result));
    }
    return m_Target.m_pSkinTexture;
}

// Copies of every chosen model's materials; with a head, the head's texture becomes the painted skin
// and every other material takes its textures from the texture manager.
void AppearanceComposer::BuildMaterials(CCreatureObject* head, const int32_t* appearance, int32_t race) {
    std::vector<MeshMaterial>& materials = m_Target.m_Materials;
    materials.clear();
    for (const Chosen& chosen : m_Chosen) {
        const MeshMaterial* own = chosen.pModel->GetMaterials();
        materials.insert(materials.end(), own, own + chosen.pModel->GetMaterialCount());
    }
    // Without a head the copied materials keep the texture pointers they came with.
    if (head == nullptr || head->GetMaterialCount() == 0) {
        return;
    }
    const MeshMaterial& face = head->GetMaterials()[0];
    IDirect3DTexture8* headTexture = face.pFirst ? face.pFirst->pTexture : nullptr;
    IDirect3DTexture8* skin = nullptr;
    bool painted = false;
    IDirect3DDevice8* device = m_Base.GetDevice();
    for (MeshMaterial& material : materials) {
        // Texture ids are compared rather than positions, so other models' materials that use the
        // head's texture get the same skin.
        if (material.iTextureId == face.iTextureId) {
            if (!painted && headTexture != nullptr) {
                skin = PaintSkin(headTexture, appearance, race);
            }
            // Set even when there is no head texture or painting failed, so painting is tried once
            // and all matching materials share the result, which may be null.
            painted = true;
            material.FirstRecord().pTexture = skin;
            continue;
        }
        if (g_pTextureManager == nullptr) {
            continue;
        }
        MeshTextureRef& first = material.FirstRecord();
        first.pTexture =
            g_pTextureManager->getTexture(first.szName, device, material.iTextureId, 1, D3DFMT_UNKNOWN);
        if (material.pSecond) {
            material.pSecond->pTexture =
                g_pTextureManager->getTexture(material.pSecond->szName, device, -1, 1, D3DFMT_UNKNOWN);
        }
    }
}

bool AppearanceComposer::Compose(const std::vector<CCreatureObject*>& parts, CCreatureObject* head,
                                 const int32_t* appearance, int32_t race) {
    std::snprintf(m_Target.m_szName, sizeof(m_Target.m_szName), "%s", m_Base.GetMeshName());
    // While a composite is attached, its arrays and the base's own are swapped. Both the base and
    // the target are detached first, or the new body would be written into arrays that belong to a
    // base model.
    m_Base.NullCurrentMesh();
    if (m_Target.m_pBase != nullptr) {
        m_Target.m_pBase->DetachComposite();
    }
    if (m_Base.GetCompositePart() == nullptr) {
        logDebug("ComposeAppearance %s: the base model has no part to hold the body\n", m_Base.GetMeshName());
        return false;
    }
    Choose(parts, head);
    // On failure the target keeps its earlier geometry and composed flag but is attached to
    // nothing; SetCurrentMesh can put that body back.
    if (!FitsCapacities()) {
        return false;
    }
    m_Target.ReserveGeometry();
    // The order matters: appending sets the bases that the influences and welds use, and the welds
    // need the joined positions.
    AppendModels();
    BuildInfluences();
    FindWelds();
    ApplyWelds();
    BuildMaterials(head, appearance, race);
    if (head != nullptr) {
        logDebug("\nHeadName: %s\n", head->GetMeshName());
    }
    // The bins are made ready before the attach, which hands them to the base as its main slots.
    m_Target.ResetBins();
    m_Target.ReserveBins();
    m_Target.m_bComposed = 1;
    m_Base.AttachComposite(m_Target);
    m_Base.CreateVertexBuffers(1);
    // Taken back after the buffers are made, because AttachComposite copies this list: a later
    // SetCurrentMesh then restores the body without composing again.
    m_Target.m_DrawList = m_Base.GetMainDrawList();
    return true;
}

// ---- the base model's side ----

CMeshPart* CCreatureObject::GetCompositePart() const {
    // The first part behind the double-sided ones; callers test for null, which means there is no
    // part to hold a body.
    return GetPart(GetDoubleSidedPartCount());
}

// Nulls and repeats are skipped. The order is kept, since Choose gives an earlier default
// precedence over a later one with a common slot.
void CCreatureObject::SetPartMeshes(const std::vector<CCreatureObject*>& models) {
    m_PartMeshes.clear();
    m_nPartMeshMask = 0;
    for (CCreatureObject* model : models) {
        if (model == nullptr ||
            std::find(m_PartMeshes.begin(), m_PartMeshes.end(), model) != m_PartMeshes.end()) {
            continue;
        }
        m_PartMeshes.push_back(model);
        uint32_t mask = 0;
        model->GetUsedSlotMask(&mask);
        m_nPartMeshMask |= mask;
    }
}

void CCreatureObject::FreeGeometry() {
    if (GetPartCount() == 0) {
        return;
    }
    // Must precede the release: while a composite is attached, the part holds the composite's
    // arrays, and releasing them would destroy the composed body while the base's own arrays
    // survived in the composite.
    DetachComposite();
    for (int p = 0; p < GetPartCount(); ++p) {
        GetPart(p)->Release();
    }
    DeletePointBodies();
    FreeMainBins();
    // The double-sided parts are gone too: nothing is left for the second buffer.
    if (m_pSecondBuffer != nullptr) {
        m_pSecondBuffer->Release();
        m_pSecondBuffer = nullptr;
    }
    m_iSecondTriangles = 0;
    MakeSlotBins(m_SecondBinStore, m_SecondSlots, 0, 0);
    m_SecondDrawList = {};
}

void CCreatureObject::FreeMaterials() {
    // Detaching first brings the base's own materials back, so that these are cleared and not the
    // composite's.
    DetachComposite();
    m_Materials.clear();
}

bool CCreatureObject::ComposeAppearance(const std::vector<CCreatureObject*>& parts, CCreatureParams* target,
                                        CCreatureObject* head, const int32_t* appearance, int32_t race) {
    if (target == nullptr) {
        return false;
    }
    AppearanceComposer composer(*this, *target);
    return composer.Compose(parts, head, appearance, race);
}

// Switches to a body composed earlier, without rebuilding it; false leaves the current one
// attached.
bool CCreatureObject::SetCurrentMesh(CCreatureParams* params) {
    if (params == nullptr || !params->IsComposed() || GetCompositePart() == nullptr) {
        return false;
    }
    AttachComposite(*params);
    return true;
}

void CCreatureObject::NullCurrentMesh() {
    logDebug("NullCurrentMesh: %s\n", m_szMeshName);
    if (GetPartCount() != 0) {
        DetachComposite();
    }
}

// The composite's arrays and materials come in (the previous composite's go back first), its bins
// become the main bins, its draw list and its injury records are copied.
void CCreatureObject::AttachComposite(CCreatureParams& params) {
    // Attaching the same composite again must skip the swap, since a second swap would undo the
    // first. The draw list and injuries below are refreshed in either case.
    if (m_pComposite != &params) {
        DetachComposite();
        // A composite serves one base at a time; its previous base gets its own arrays back before
        // the swap, or they would end up in this model.
        if (params.m_pBase != nullptr) {
            params.m_pBase->DetachComposite();
        }
        params.m_Geometry.SwapWith(*GetCompositePart());
        m_Materials.swap(params.m_Materials);
        params.FillSlots(m_MainSlots);
        m_pComposite = &params;
        params.m_pBase = this;
    }
    m_iMainCapacity = CCreatureParams::kTriangleCapacity;
    m_MainDrawList = params.m_DrawList;
    for (int s = 0; s < kBodySlotCount; ++s) {
        m_aInjuries[static_cast<size_t>(s)].CopyFrom(params.m_aInjuries[static_cast<size_t>(s)]);
    }
}

void CCreatureObject::DetachComposite() {
    if (m_pComposite == nullptr) {
        return;
    }
    CCreatureParams& params = *m_pComposite;
    // The same swap as in AttachComposite, which returns both sides to their own arrays. The
    // composite part must therefore still be the one used when attaching.
    params.m_Geometry.SwapWith(*GetCompositePart());
    m_Materials.swap(params.m_Materials);
    for (int s = 0; s < kSlotGroups; ++s) {
        // The slots were filled from the composite's bins, so they are emptied here; each keeps
        // only its group bit, for example 0x8 for group 3.
        m_MainSlots[static_cast<size_t>(s)] = {nullptr, 0, 1u << s};
    }
    m_MainDrawList.clear();
    // Both links are cleared together, as each side uses its own to tell whether it is attached.
    params.m_pBase = nullptr;
    m_pComposite = nullptr;
}
