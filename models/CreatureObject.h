#pragma once
// CCreatureObject: the animated model of every creature (node kind 7): a model file's parts skinned on
// a linked skeleton, a map of animations (keyed by id + 1) that play now or are blended in from a queue,
// objects hung on bones, injury textures per body slot, and its drawing. The faces of its ordinary parts
// are sorted into bins by body slot and material and written three vertices a triangle into a managed
// vertex buffer, rewritten after every skinning; the double-sided ("!") parts go once into a second
// buffer. Each frame the caller sets the frame step, the animation and the hidden body slots, advances
// (pose, skin, normals, rewrite) and draws.

#include "engine/SortedMap.h"
#include "fx/FxGameHooks.h"
#include "models/AnimationCache.h"
#include "models/BodySlotInjuries.h"
#include "models/CreatureAnimation.h"
#include "models/MeshBins.h"
#include "models/MeshObject.h"
#include "models/MeshPart.h"

#include <array>
#include <memory>
#include <vector>

class Skeleton;
class CSoundItemOwner;
class CreatureProjectReader;
class CCreatureParams;
class AppearanceComposer;

// While a creature is skinned its vertices are pushed out along their normals by this amount (the
// creature under the pointer gets 0.1 from the player logic, every other one 0).
extern float g_fSkinInflation;

// The objects hung on one bone.
struct BoneAttachment {
    BoneNode* pBone = nullptr;
    std::vector<CMeshObject*> Objects; // not owned
};

// The bins of one body slot (0 to 21, 22 for faces without a slot): one per material, or four in
// composite mode.
struct SlotBins {
    st_material* pBins = nullptr;
    int32_t iCount = 0;
    uint32_t nSlotBit = 0;
};

class CCreatureObject : public CMeshObject, public FxCreatureView {
public:
    static constexpr int kSlotGroups = kSlotFaceListCount; // 23
    static constexpr int kCompositeCapacity = 2320;
    static constexpr int kCompositeBins = 4;

    explicit CCreatureObject(uint8_t progressive = 0);
    ~CCreatureObject() override;

    // Frees the animations, buffers, bins and skeleton and clears the playback state; the base release
    // runs only in the destructor.
    void Release() override;

    // ---- loading ----
    // A creature project from the game archive (fromArchive 1); the loose-file variant is not read.
    bool LoadProject(const char* name, int fromArchive);
    bool AnimationsRead() const { return m_bAnimationsRead; }
    bool PointBodiesRead() const { return m_bBodiesRead; }
    bool EffectsRead() const { return m_bEffectsRead; }
    const std::vector<std::unique_ptr<CPointBody>>& GetPointBodies() const { return m_PointBodies; }
    BodySlotInjuries* GetSlotInjuryRecords() { return m_aInjuries.data(); }
    // valueA: skip the buffers (race body parts); valueB: the mesh id; index: the archive entry index or -1.
    bool LoadFromArchive(const char* name, int valueA, int valueB, int index) override;
    bool LoadFromFile(const char* path) override;
    // The project loader's two steps: the map takes the record (keyed by id + 1); the flag enables playback.
    void AddAnimation(CreatureAnimation* animation);
    void SetAnimationsLoaded(bool loaded) { m_bAnimationsLoaded = loaded ? 1 : 0; }
    bool IsLoaded() const { return m_bAnimationsLoaded != 0; }
    AnimationCache& GetAnimationCache() { return m_AnimationCache; }
    void SetMeshName(const char* name);
    const char* GetMeshName() const { return m_szMeshName; }
    void SetMeshId(int32_t id) { m_iMeshId = id; }
    int32_t GetMeshId() const { return m_iMeshId; }
    void SetPosingOn(bool on) { m_bPosing = on ? 1 : 0; }

    // ---- playback ----
    CreatureAnimation* FindAnimation(int32_t id);
    // Mode 0 now, mode 1 queued (blended in); 0 while not loaded or for an unknown id; other modes
    // return mode - 1.
    int PlayAnimation(int32_t id, int32_t mode);
    void SetFrameStep(int32_t step) { m_iFrameStep = step; }
    void SetBlendTime(int32_t length) { m_iBlendLength = length; }
    int SetCurrentFrame(int32_t frame);
    int32_t GetAnimationLength(int32_t id);
    void PoseAtFrame(int32_t frame, int32_t soundFrame);
    void GetPoseBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const;
    // -1 (and 0) while the animations are not loaded.
    int32_t GetCurrentAnimationId() const { return m_bAnimationsLoaded != 0 ? m_iCurrentAnimationId : -1; }
    int32_t GetCurrentFrame() const { return m_bAnimationsLoaded != 0 ? m_iCurrentFrame : 0; }
    int32_t GetBlendLength() const { return m_iBlendLength; }
    int32_t GetFrameStep() const { return m_iFrameStep; }
    float GetBlendWeight() const { return m_fBlendWeight; }
    bool IsBlending() const { return m_bBlending != 0; }
    CreatureAnimation* GetCurrentAnimation() const { return m_pCurrentAnimation; }
    CreatureAnimation* GetQueuedAnimation() const { return m_pQueuedAnimation; }
    int GetAnimationRecordCount() const { return m_Animations.Count(); }
    // Gives back every animation's cache reference.
    void ReleaseAnimationReferences();

    // ---- part and marker points ----
    bool GetPartPoints(MeshPointSet*** points, int* count);
    bool PoseAndGetPartPoints(int32_t id, int32_t frame, MeshPointSet*** points, int* count);
    bool PoseAndGetMarkerPoints(int32_t id, int32_t frame, MeshPointSet*** points, int* count);
    // Also forgets the bodies in the skeleton's list.
    void DeletePointBodies() override;
    // The creature owns the body. By kind (a project's bodies) it also joins the list of its kind (2; 0
    // and 1; 3); otherwise (a mesh-only creature's bodies) the kind-2 list.
    void AddPointBody(std::unique_ptr<CPointBody> body, bool byKind);

    // ---- bone attachments ----
    bool AttachToBone(BoneNode* bone, CMeshObject* object);
    bool AttachToWeaponBoneI(CMeshObject* object);
    bool AttachToWeaponBoneII(CMeshObject* object);
    bool AttachToTwoHandedBone(CMeshObject* object);
    void DetachFromBone(BoneNode* bone);
    void DetachFromWeaponBoneI();
    void DetachFromWeaponBoneII();
    void DetachFromTwoHandedBone();
    // Takes the object off its bone wherever it occurs.
    void DetachObject(CMeshObject* object);
    const std::vector<BoneAttachment>& GetAttachments() const { return m_Attachments; }

    // ---- body slots and injuries ----
    void SetPartInjury(int32_t slot, int32_t type, int32_t level);
    bool GetUsedSlotMask(uint32_t* mask) const;
    void SetPartMask(uint32_t mask);
    uint32_t GetPartMask() const { return m_nPartMask; }
    void ClearSlotPointers();
    // Not called by the game: another creature's injury record into a slot.
    void CopySlotInjuries(int32_t slot, const BodySlotInjuries& other);
    BodySlotInjuries& GetSlotInjuries(int slot) { return m_aInjuries[static_cast<size_t>(slot)]; }

    // ---- appearance composition (race base models) ----
    // The race's default body-part models (each once) and the OR of their slot masks.
    void SetPartMeshes(const std::vector<CCreatureObject*>& models);
    const std::vector<CCreatureObject*>& GetPartMeshes() const { return m_PartMeshes; }
    uint32_t GetPartMeshMask() const { return m_nPartMeshMask; }
    // The model's own geometry (every part's arrays, point bodies, bins and buffers) and materials go;
    // the skeleton, animations and effects stay.
    void FreeGeometry();
    void FreeMaterials();
    // Merges the worn models, the head and the defaults into the target and switches to it. The
    // appearance record holds at least six words (words 1 to 5 read); race 0 and 3 choose their race
    // images. False (the target keeps its earlier body) when the models exceed the composite's
    // capacities or the model has no part to hold it.
    bool ComposeAppearance(const std::vector<CCreatureObject*>& parts, CCreatureParams* target,
                           CCreatureObject* head, const int32_t* appearance, int32_t race);
    // Switches to a composed character; false (nothing changed) for one never composed.
    bool SetCurrentMesh(CCreatureParams* params);
    // Detaches from any composite, with its log line.
    void NullCurrentMesh();
    // The same without the log line: the composite's arrays go back to it.
    void DetachComposite();
    CCreatureParams* GetCurrentComposite() const { return m_pComposite; }
    // The part that holds a composite: the first ordinary (not double-sided) part; null without one.
    CMeshPart* GetCompositePart() const;

    // ---- skeleton ----
    // Takes ownership; false (nothing changed) for a skeleton that is not loaded; null unlinks.
    bool SetSkeleton(Skeleton* skeleton);
    Skeleton* GetSkeleton() const { return m_pSkeleton.get(); }
    int32_t GetBoneCount() const { return m_iBoneCount; }
    // Null outside the bones.
    BoneNode* GetBone(int index) const;
    // Index of the bone of that name; -1 without a skeleton or such a bone.
    int FindBone(const char* name) const override;

    // ---- the effects' view ----
    int BoneCount() const override { return GetBoneCount(); }
    bool BoneMatrix(int index, D3DXMATRIX& matrix) const override;
    bool AttachBoneMatrix(int index, D3DXMATRIX& matrix) const override;
    int EffectEventFrames(int32_t animation, int32_t* frames, int capacity) override;
    // The world matrix of a weapon bone (0: hand I, 1: hand II, 2: two-handed); false without it.
    bool GetWeaponBoneMatrix(int which, D3DXMATRIX* out) const;
    void DrawSkeleton(Skeleton* skeleton);

    // ---- rendering ----
    void AllocateMainBins();
    bool CreateVertexBuffers(int composite) override;
    void FillMainBuffer(int composite) override;
    void FillSecondBuffer(int composite) override;
    void FillMainLodBuffer(int level) override;
    void FillSecondLodBuffer(int level) override;
    int32_t AdvanceAnimation(uint8_t* blending, int32_t* frameCounter, int32_t ignored, uint8_t wrap);
    bool RefreshSkinnedVertices();
    void PlayFrameSounds(int32_t id, int32_t frame, uint8_t blending, int32_t queuedId, int32_t queuedFrame,
                         CSoundItemOwner* owner, float x, float y, float z);
    void Render() override;
    void RenderGeometry() override;
    void GetBoundsWithAttachments(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
    void FreeMainBins();
    void SetTransparency(float transparency) { m_fTransparency = transparency; }
    float GetTransparency() const { return m_fTransparency; }
    // Debug switches nothing in the game sets.
    void SetShowSkeleton(uint8_t on) { m_bShowSkeleton = on; }
    void SetDrawPointBodies(uint8_t on) { m_bDrawPointBodies = on; }
    void SetPoseFrameSounds(uint8_t on) { m_bPoseFrameSounds = on; }
    // The process-wide normals switch (on).
    static void SetNormalsSwitch(bool on) { s_bNormals = on; }

    // ---- device loss ----
    void ReleaseVertexBuffers() override;
    bool RecreateVertexBuffers(int flag) override;
    bool CheckState(int32_t) override { return true; }

    // What the renderer holds, for the composition and the tests.
    IDirect3DVertexBuffer8* GetMainBuffer() const { return m_pMainBuffer; }
    IDirect3DVertexBuffer8* GetSecondBuffer() const { return m_pSecondBuffer; }
    int32_t GetMainCapacity() const { return m_iMainCapacity; }
    const std::vector<st_material*>& GetMainDrawList() const { return m_MainDrawList; }
    const std::vector<st_material*>& GetSecondDrawList() const { return m_SecondDrawList; }
    const SlotBins& GetMainSlot(int slot) const { return m_MainSlots[static_cast<size_t>(slot)]; }
    const SlotBins& GetSecondSlot(int slot) const { return m_SecondSlots[static_cast<size_t>(slot)]; }

private:
    bool TracksFit(const CreatureAnimation& animation) const;
    void SetAnimationNow(CreatureAnimation* animation);
    bool PoseAnimation(int32_t id, int32_t frame, bool storeFrame);
    void QueueAnimation(CreatureAnimation* animation);
    void FinishBlend(int32_t frame);
    void SkinParts();
    bool AttachToNamedBone(BoneNode* bone, CMeshObject* object);
    void DetachAll();
    void UnlinkSkeleton();
    void DeleteAnimations();

    static void MakeSlotBins(std::array<std::vector<st_material>, kSlotGroups>& store,
                             std::array<SlotBins, kSlotGroups>& slots, int materials, int capacity);
    void FillBuffer(std::array<SlotBins, kSlotGroups>& slots, std::vector<st_material*>& drawList,
                    IDirect3DVertexBuffer8* buffer, int bufferTriangles, int firstPart, int endPart,
                    bool composite);
    void BinLevelFaces(std::array<SlotBins, kSlotGroups>& slots, int firstPart, int endPart,
                       int bufferTriangles);
    void WriteBins(std::array<SlotBins, kSlotGroups>& slots, std::vector<st_material*>& drawList,
                   IDirect3DVertexBuffer8* buffer, bool composite, int level);
    void AverageNormals();
    // The positions and averaged normals of the drawn corners, the rest of each vertex as it stands:
    // the refresh of every frame after the first when the skin is not inflated.
    void WriteMovedCorners(CreatureVertex* vertices) const;
    void LogDeviceFailure(const char* tag, HRESULT result) const;
    void LogRenderFailure(HRESULT result) const;
    D3DCOLOR TextureFactor() const;
    void ApplyBlink(D3DLIGHT8& saved, BOOL& light1);
    void RenderMainPass();
    void RenderSecondPass();
    void RenderAttachments(bool geometryOnly);
    void RenderSkeletonDebug();
    D3DXMATRIX AttachmentPlacement(const BoneNode* bone, bool scaled, bool world) const;
    void AttachComposite(CCreatureParams& params);

    friend class CreatureProjectReader;
    friend class AppearanceComposer;

    static bool s_bNormals;

    std::unique_ptr<Skeleton> m_pSkeleton;
    AnimationCache m_AnimationCache;
    SortedMap<CreatureAnimation, IntKey<CreatureAnimation, &CreatureAnimation::m_iKey>> m_Animations;
    std::vector<BoneAttachment> m_Attachments;
    uint8_t m_bProgressive;
    int32_t m_iFrameStep = 0;
    int32_t m_iCurrentAnimationId = -1;
    int32_t m_iCurrentFrame = 0;
    int32_t m_iBlendFrame = 0;
    CreatureAnimation* m_pCurrentAnimation = nullptr;
    CreatureAnimation* m_pQueuedAnimation = nullptr;
    int32_t m_iBlendLength = 0;
    float m_fBlendWeight = 0.0f;
    uint8_t m_bBlending = 0;
    int32_t m_iMeshId = 0;
    uint8_t m_bPosing = 0;
    uint8_t m_bAnimationsLoaded = 0;
    char m_szMeshName[kNameSize] = {};
    int32_t m_iBoneCount = 0;
    uint8_t m_bShowSkeleton = 0;
    uint8_t m_bDrawPointBodies = 0;
    uint8_t m_bPoseFrameSounds = 0;
    float m_fTransparency = 0.0f;

    IDirect3DVertexBuffer8* m_pMainBuffer = nullptr;
    // The main buffer holds the colour and coordinates a skinned refresh writes (white, the faces' own
    // coordinates): the next refresh writes the positions and normals alone.
    bool m_bMainRefreshed = false;
    int32_t m_iMainCapacity = 0;        // triangles the fill places
    int32_t m_iMainBufferTriangles = 0; // triangles the buffer holds
    std::array<std::vector<st_material>, kSlotGroups> m_MainBinStore;
    std::array<SlotBins, kSlotGroups> m_MainSlots{};
    std::vector<st_material*> m_MainDrawList;
    IDirect3DVertexBuffer8* m_pSecondBuffer = nullptr;
    int32_t m_iSecondTriangles = 0;
    std::array<std::vector<st_material>, kSlotGroups> m_SecondBinStore;
    std::array<SlotBins, kSlotGroups> m_SecondSlots{};
    std::vector<st_material*> m_SecondDrawList;
    bool m_bCompositeFill = false;

    bool m_bAnimationsRead = false;
    bool m_bBodiesRead = false;
    bool m_bEffectsRead = false;

    uint32_t m_nPartMask = 0;
    std::array<BodySlotInjuries, kBodySlotCount> m_aInjuries;

    std::vector<CCreatureObject*> m_PartMeshes; // not owned
    uint32_t m_nPartMeshMask = 0;
    CCreatureParams* m_pComposite = nullptr;
};

// A skeleton loaded from a loose bns file or the model archive (by name); null when it does not load.
Skeleton* loadSkeletonFile(const char* path);
Skeleton* loadSkeletonFromArchive(const char* name);
