/*
 * Loads a creature's mesh, injuries and point bodies, and links a skeleton to an animation map and
 * to objects hung on bones. Loading allocates the face bins before the vertex buffers that are
 * filled from them. An animation lends its track arrays to the skeleton; posing moves the bones,
 * skinning then moves the part vertices, and a refresh passes those to the buffers. Playback calls
 * fail until the animations-loaded flag is set. Bodies, attached objects and tracks are tied to
 * the skeleton by raw pointers, so replacing or releasing it first unlinks them.
 */
#include "models/CreatureObject.h"

#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "models/MeshFile.h"
#include "models/MeshSideFiles.h"
#include "models/PointBody.h"
#include "models/Skeleton.h"

#include <algorithm>
#include <cstdio>

// One value shared by the whole process: whatever is left here applies to the next creature
// skinned as well.
float g_fSkinInflation = 0.0f;

namespace {

// The world point sets of the bodies, in their order.
template <class Bodies> void fillPointSets(const Bodies& bodies, std::vector<MeshPointSet*>& output) {
    output.resize(bodies.size());
    size_t i = 0;
    for (const auto& body : bodies) {
        output[i++] = body->GetWorldPoints();
    }
}

} // namespace

CCreatureObject::CCreatureObject(uint8_t progressive) : m_bProgressive(progressive) {
    m_iKind = kNodeCreatureModel;
    m_iVertexFormat = static_cast<int32_t>(kCreatureVertexFormat);
    // The map gets a record of its own as sentinel. A lookup can hand that record back, which is
    // why FindAnimation tests for it.
    m_Animations.SetSentinel(new CreatureAnimation);
    for (BodySlotInjuries& injuries : m_aInjuries) {
        // Paired with the Release in the destructor. CCreatureObject::Release leaves the injury
        // records alone, so they outlive a release of the model.
        injuries.Initialise();
    }
}

CCreatureObject::~CCreatureObject() {
    // Named with its class because virtual dispatch in a destructor does not reach further derived
    // classes; this states which version runs.
    CCreatureObject::Release();
    for (BodySlotInjuries& injuries : m_aInjuries) {
        injuries.Release();
    }
}

void CCreatureObject::DeleteAnimations() {
    // The map owns the records passed to AddAnimation, so pointers from FindAnimation end here.
    // Release also nulls the current and queued pointers for that reason.
    m_Animations.ClearAndDelete();
}

void CCreatureObject::Release() {
    // A composite's arrays lying in the first part go back before the parts go.
    DetachComposite();
    DeleteAnimations();
    m_szMeshName[0] = 0;
    // The stored animation id and frame are not reset. With this flag at 0 their getters answer -1
    // and 0 instead.
    m_bAnimationsLoaded = 0;
    m_bShowSkeleton = 0;
    m_bDrawPointBodies = 0;
    m_bBlending = 0;
    m_pCurrentAnimation = nullptr;
    m_pQueuedAnimation = nullptr;
    m_iBlendLength = 0;
    m_fBlendWeight = 0.0f;
    m_bAnimationsRead = m_bBodiesRead = m_bEffectsRead = false;
    // The loop goes over the addresses of the two members, so that each pointer itself is nulled
    // and a second Release finds nothing to give back.
    for (IDirect3DVertexBuffer8** buffer : {&m_pMainBuffer, &m_pSecondBuffer}) {
        if (*buffer != nullptr) {
            (*buffer)->Release();
            *buffer = nullptr;
        }
    }
    m_iMainBufferTriangles = 0;
    m_iSecondTriangles = 0;
    // Comes after DeleteAnimations and ends the skeleton's hold on track arrays; the skeleton must
    // not be posed between the two steps.
    UnlinkSkeleton();
    m_MarkerPointOutput = {};
    FreeMainBins();
    // Zero materials and zero capacity, the counterpart of FreeMainBins for the second buffer's
    // bins.
    MakeSlotBins(m_SecondBinStore, m_SecondSlots, 0, 0);
    m_SecondDrawList = {};
}

// The skeleton's bones hold tracks lent by the animation cache: they are taken back before the bones
// go. Bodies and attached objects that hang on its bones are unbound.
void CCreatureObject::UnlinkSkeleton() {
    // Makes repeated calls harmless, such as Release from outside followed by the destructor.
    // Attachments need a bone, so they are handled below with the skeleton still alive.
    if (m_pSkeleton == nullptr) {
        return;
    }
    m_pSkeleton->setBoneTracks(nullptr);
    m_pSkeleton->setBoneInfos(nullptr);
    m_pSkeleton->setBlendTracks(nullptr, 0);
    for (const auto& body : m_PointBodies) {
        // The bodies stay owned by the creature and outlive the skeleton; without this they would
        // keep pointers to freed bones.
        body->setBone(nullptr);
    }
    m_pSkeleton->clearPointBodies();
    // Must run before the reset, since the attached objects and the attachment entries both point
    // at this skeleton's bones.
    DetachAll();
    m_pSkeleton.reset();
    m_bPosing = 0;
    m_iBoneCount = 0;
}

// ---- loading ----

void CCreatureObject::SetMeshName(const char* name) {
    // A null name becomes an empty string, and a name longer than the array is cut with its
    // terminator kept.
    std::snprintf(m_szMeshName, sizeof(m_szMeshName), "%s", name != nullptr ? name : "");
    std::snprintf(m_szName, sizeof(m_szName), "%.*s", static_cast<int>(sizeof(m_szName) - 1), m_szMeshName);
}

// Returns false when the mesh itself does not load; the results of the injury and point body loads
// are not tested. The mesh id and the state blocks are set before the mesh load, so they are
// changed even on failure.
bool CCreatureObject::LoadFromArchive(const char* name, int valueA, int valueB, int index) {
    m_iMeshId = valueB;
    RecordStateBlocks();
    if (!loadMeshFromArchive(this, name, 1, index)) {
        return false;
    }
    SetLoaded(true);
    // With a null name the point file name stands in, and it then supplies the injury path, the
    // point bodies and the stored mesh name.
    const char* source = name != nullptr ? name : GetPointFileName();
    loadInjuryFileFromArchive(replacePathExtension(source, "inj").c_str(), m_aInjuries.data(), m_pDevice, 1);
    std::vector<CPointBody*> bodies;
    loadMeshPointBodies(source, bodies);
    for (CPointBody* body : bodies) {
        // The loader hands over raw pointers, and ownership passes to the creature here. Passing
        // false puts each body in the kind-2 list whatever its own kind is.
        AddPointBody(std::unique_ptr<CPointBody>(body), false);
    }
    SetMeshName(source);
    // The bins are made even when valueA skips the buffers, so a body-part model has bins but no
    // vertex buffers from this call.
    AllocateMainBins();
    if (valueA != 0) {
        return true;
    }
    CreateVertexBuffers(0);
    if (m_bProgressive != 0) {
        // Applies the distance already stored, so the level of detail is worked out once the
        // buffers exist.
        SetLodDistance(m_fLodDistance, 1);
        UpdateLod();
    }
    return true;
}

// Differs from the archive path in that it loads no point bodies, leaves the mesh id as it is and
// has no way to skip the buffers. A null path fails.
bool CCreatureObject::LoadFromFile(const char* path) {
    RecordStateBlocks();
    if (path == nullptr || !loadMeshFile(this, path, 1)) {
        return false;
    }
    SetLoaded(true);
    loadInjuryFile(replacePathExtension(path, "inj").c_str(), m_aInjuries.data(), m_pDevice, 1);
    SetMeshName(path);
    AllocateMainBins();
    CreateVertexBuffers(0);
    if (m_bProgressive != 0) {
        SetLodDistance(m_fLodDistance, 1);
        UpdateLod();
    }
    return true;
}

void CCreatureObject::AddAnimation(CreatureAnimation* animation) {
    // The map takes ownership and orders by m_iKey, so the key must be set before the call and
    // must not change afterwards.
    m_Animations.Insert(animation);
}

void CCreatureObject::DeletePointBodies() {
    if (m_pSkeleton != nullptr) {
        // The skeleton keeps its own list of these bodies, which has to be emptied before the base
        // call deletes them.
        m_pSkeleton->clearPointBodies();
    }
    CMeshObject::DeletePointBodies();
}

void CCreatureObject::AddPointBody(std::unique_ptr<CPointBody> body, bool byKind) {
    // The raw pointer is taken before the move, because the parameter is null afterwards and the
    // lists by kind need the address.
    CPointBody* added = body.get();
    m_PointBodies.push_back(std::move(body));
    if (!byKind) {
        m_Kind2Bodies.push_back(added);
        return;
    }
    switch (added->getKind()) {
    case 0:
    case 1:
        m_ShapeBodies.push_back(added);
        break;
    case 2:
        m_Kind2Bodies.push_back(added);
        break;
    case 3:
        m_Kind3Bodies.push_back(added);
        break;
    default:
        // A body of another kind is still owned and appears in GetPartPoints, but joins none of
        // the lists by kind.
        break;
    }
}

// ---- playback ----

CreatureAnimation* CCreatureObject::FindAnimation(int32_t id) {
    const int32_t key = CreatureAnimation::KeyOf(id);
    CreatureAnimation* found = m_Animations.Find(key);
    // The result of Find counts only if it is a real record with exactly this key, so null, the
    // sentinel and a record of another key all become null for the caller.
    return found != nullptr && found != m_Animations.Sentinel() && found->m_iKey == key ? found : nullptr;
}

// The track arrays of an animation hold one entry per bone of its file: a file of fewer bones than the
// skeleton lends none (the bones hold their bind pose).
bool CCreatureObject::TracksFit(const CreatureAnimation& animation) const {
    // A record without a cache entry passes, since there is no bone count to compare. More bones
    // than the skeleton also pass: a file of 40 fits a skeleton of 35, while one of 30 does not.
    if (animation.pCacheEntry == nullptr || animation.pCacheEntry->getBoneCount() >= m_iBoneCount) {
        return true;
    }
    logDebug("Animation %d of %s has %d bones, the skeleton %d\n", animation.GetId(), m_szMeshName,
             animation.pCacheEntry->getBoneCount(), m_iBoneCount);
    return false;
}

// The animation plays from now: it takes the skeleton's tracks, and any blend ends.
void CCreatureObject::SetAnimationNow(CreatureAnimation* animation) {
    m_AnimationCache.Release(m_pCurrentAnimation);
    m_fBlendWeight = 0.0f;
    m_pCurrentAnimation = animation;
    // Taken before TracksFit, which reads the record's cache entry, and before the track arrays
    // are lent to the skeleton.
    m_AnimationCache.Acquire(animation);
    m_pQueuedAnimation = nullptr;
    if (m_pSkeleton != nullptr) {
        const bool fits = TracksFit(*animation);
        // Infos and tracks are given or withheld together, so the bones do not keep one array of
        // the previous animation beside one of the new.
        m_pSkeleton->setBoneInfos(fits ? animation->ppAnimationInfos : nullptr);
        m_pSkeleton->setBoneTracks(fits ? animation->ppKeyTracks : nullptr);
        m_pSkeleton->setBlendTracks(nullptr, 0);
        m_pSkeleton->setAllTrackModes(false, 0.0f, false, 0.0f);
    }
    m_bBlending = 0;
}

// The animation is blended in over the blend length, from weight 0.
void CCreatureObject::QueueAnimation(CreatureAnimation* animation) {
    m_fBlendWeight = 0.0f;
    // Only one animation can wait: a new request gives back the reference of the one queued before
    // and restarts the weight. The current animation and its id are left alone.
    m_AnimationCache.Release(m_pQueuedAnimation);
    m_pQueuedAnimation = animation;
    m_AnimationCache.Acquire(animation);
    if (m_pSkeleton != nullptr) {
        // The blend tracks start at the queued animation's own first frame, which need not be 0.
        m_pSkeleton->setBlendTracks(TracksFit(*animation) ? animation->ppKeyTracks : nullptr,
                                    animation->GetFirstFrame());
    }
    m_bBlending = 1;
}

int CCreatureObject::PlayAnimation(int32_t id, int32_t mode) {
    if (m_bAnimationsLoaded == 0) {
        return 0;
    }
    CreatureAnimation* animation = FindAnimation(id);
    if (animation == nullptr) {
        return 0;
    }
    switch (mode) {
    case 0:
        m_iCurrentAnimationId = id;
        SetAnimationNow(animation);
        return 1;
    case 1:
        QueueAnimation(animation);
        return 1;
    default:
        // Nothing is started for other modes, yet the result can be nonzero: mode 2 returns 1 and
        // mode 3 returns 2.
        return mode - 1;
    }
}

int CCreatureObject::SetCurrentFrame(int32_t frame) {
    if (m_bAnimationsLoaded == 0) {
        return 0;
    }
    // Only stored: there is no range check against the animation, and nothing is posed or skinned
    // by this call.
    m_iCurrentFrame = frame;
    return 1;
}

int32_t CCreatureObject::GetAnimationLength(int32_t id) {
    const CreatureAnimation* animation = FindAnimation(id);
    // The distance between first and last frame, not the number of frames: 10 to 40 gives 30. An
    // unknown id gives 0, the same as a single-frame animation.
    return animation != nullptr ? animation->GetLastFrame() - animation->GetFirstFrame() : 0;
}

void CCreatureObject::SkinParts() {
    for (int p = 0; p < GetPartCount(); ++p) {
        GetPart(p)->Skin(m_pSkeleton.get());
    }
}

// Takes the frame from the caller and leaves m_iCurrentFrame unchanged. The sound frame is
// separate, so the pose and its sound events can be at different frames.
void CCreatureObject::PoseAtFrame(int32_t frame, int32_t soundFrame) {
    if (m_bPosing != 0 && m_pSkeleton != nullptr) {
        m_pSkeleton->Pose(frame);
    }
    if (m_pSkeleton != nullptr) {
        // With posing switched off the parts are still skinned, to the pose the bones already
        // have. Skinning comes before the refresh, which passes the moved vertices on to the
        // buffer.
        SkinParts();
        RefreshSkinnedVertices();
    }
    // m_bPoseFrameSounds starts at 0, so posing this way is silent until SetPoseFrameSounds turns
    // it on.
    if (m_pCurrentAnimation != nullptr && m_bPoseFrameSounds != 0) {
        m_pCurrentAnimation->PlaySoundEvents(soundFrame, 100, 0.0f, 0.0f, 0.0f, nullptr);
    }
}

// Without a skeleton the box is the model's own.
void CCreatureObject::GetPoseBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const {
    if (m_pSkeleton != nullptr) {
        m_pSkeleton->getBounds(minimum, maximum);
    } else {
        GetBoundingBox(minimum, maximum);
    }
}

void CCreatureObject::ReleaseAnimationReferences() {
    for (CreatureAnimation* animation : m_Animations) {
        // The records stay in the map; only their hold on the cache is given up.
        m_AnimationCache.Release(animation);
    }
}

// ---- part and marker points ----

bool CCreatureObject::GetPartPoints(MeshPointSet*** points, int* count) {
    if (m_bAnimationsLoaded == 0) {
        *count = 0;
        return false;
    }
    // The caller gets a pointer into this member array. It is not the caller's to free, and a
    // later call refills the array and may move it.
    fillPointSets(m_PointBodies, m_PartPointOutput);
    *points = m_PartPointOutput.data();
    *count = static_cast<int>(m_PartPointOutput.size());
    return true;
}

// The id becomes the current one; a found animation plays from now and the skeleton is posed at the
// frame (the current frame too, when asked).
bool CCreatureObject::PoseAnimation(int32_t id, int32_t frame, bool storeFrame) {
    m_iCurrentAnimationId = id;
    CreatureAnimation* animation = FindAnimation(id);
    if (animation == nullptr) {
        return false;
    }
    SetAnimationNow(animation);
    if (storeFrame) {
        m_iCurrentFrame = frame;
    }
    // Only the bones are posed here. The part vertices keep their earlier skinning until
    // PoseAtFrame or another skinning step runs.
    if (m_bPosing != 0 && m_pSkeleton != nullptr) {
        m_pSkeleton->Pose(frame);
    }
    return true;
}

bool CCreatureObject::PoseAndGetPartPoints(int32_t id, int32_t frame, MeshPointSet*** points, int* count) {
    if (m_bAnimationsLoaded == 0) {
        // Both outputs stay unwritten on this path, so the caller must test the result before
        // reading the count.
        return false;
    }
    *count = 0;
    return PoseAnimation(id, frame, true) && GetPartPoints(points, count);
}

bool CCreatureObject::PoseAndGetMarkerPoints(int32_t id, int32_t frame, MeshPointSet*** points, int* count) {
    // Passing false keeps m_iCurrentFrame, so asking for markers at some frame does not move
    // playback to it. The animation itself does become the current one.
    if (m_bAnimationsLoaded == 0 || !PoseAnimation(id, frame, false)) {
        return false;
    }
    fillPointSets(m_Kind3Bodies, m_MarkerPointOutput);
    *points = m_MarkerPointOutput.data();
    *count = static_cast<int>(m_MarkerPointOutput.size());
    return true;
}

// ---- bone attachments ----

bool CCreatureObject::AttachToBone(BoneNode* bone, CMeshObject* object) {
    if (bone == nullptr || object == nullptr) {
        return false;
    }
    // Each bone has at most one entry, since a new one is added only when this search finds none.
    BoneAttachment* entry = nullptr;
    for (BoneAttachment& attachment : m_Attachments) {
        if (attachment.pBone == bone) {
            entry = &attachment;
        }
    }
    if (entry == nullptr) {
        m_Attachments.push_back({bone, {}});
        // The address is good only until the vector grows again; nothing below adds another entry.
        entry = &m_Attachments.back();
    } else {
        const auto found = std::find(entry->Objects.begin(), entry->Objects.end(), object);
        if (found != entry->Objects.end()) {
            // Attaching an object again moves it to the end instead of listing it twice: with A, B
            // on the bone, attaching A gives B, A.
            entry->Objects.erase(found);
        }
    }
    entry->Objects.push_back(object);
    object->SetAttachBone(bone);
    return true;
}

bool CCreatureObject::AttachToNamedBone(BoneNode* bone, CMeshObject* object) {
    return m_pSkeleton != nullptr && bone != nullptr && AttachToBone(bone, object);
}

bool CCreatureObject::AttachToWeaponBoneI(CMeshObject* object) {
    // Without a skeleton a null bone is passed on, which AttachToNamedBone turns into false. The
    // other two weapon bone calls work the same way.
    return AttachToNamedBone(m_pSkeleton ? m_pSkeleton->getWeaponBoneI() : nullptr, object);
}

bool CCreatureObject::AttachToWeaponBoneII(CMeshObject* object) {
    return AttachToNamedBone(m_pSkeleton ? m_pSkeleton->getWeaponBoneII() : nullptr, object);
}

bool CCreatureObject::AttachToTwoHandedBone(CMeshObject* object) {
    return AttachToNamedBone(m_pSkeleton ? m_pSkeleton->getTwoHandedBone() : nullptr, object);
}

void CCreatureObject::DetachFromBone(BoneNode* bone) {
    for (BoneAttachment& attachment : m_Attachments) {
        if (attachment.pBone == bone) {
            for (CMeshObject* object : attachment.Objects) {
                object->SetAttachBone(nullptr);
            }
            // The entry itself stays with an empty list, and AttachToBone uses it again for the
            // same bone.
            attachment.Objects.clear();
        }
    }
}

void CCreatureObject::DetachFromWeaponBoneI() {
    if (m_pSkeleton != nullptr) {
        DetachFromBone(m_pSkeleton->getWeaponBoneI());
    }
}

void CCreatureObject::DetachFromWeaponBoneII() {
    if (m_pSkeleton != nullptr) {
        DetachFromBone(m_pSkeleton->getWeaponBoneII());
    }
}

void CCreatureObject::DetachFromTwoHandedBone() {
    if (m_pSkeleton != nullptr) {
        DetachFromBone(m_pSkeleton->getTwoHandedBone());
    }
}

void CCreatureObject::DetachObject(CMeshObject* object) {
    for (BoneAttachment& attachment : m_Attachments) {
        const auto removed = std::remove(attachment.Objects.begin(), attachment.Objects.end(), object);
        // The object's bone is cleared only if it was listed here, so an object attached to some
        // other creature is not disturbed.
        if (removed != attachment.Objects.end()) {
            attachment.Objects.erase(removed, attachment.Objects.end());
            object->SetAttachBone(nullptr);
        }
    }
}

void CCreatureObject::DetachAll() {
    for (BoneAttachment& attachment : m_Attachments) {
        for (CMeshObject* object : attachment.Objects) {
            object->SetAttachBone(nullptr);
        }
    }
    // Unlike DetachFromBone this drops the entries too, because their bone pointers do not survive
    // the skeleton.
    m_Attachments.clear();
}

// ---- body slots and injuries ----

void CCreatureObject::SetPartInjury(int32_t slot, int32_t type, int32_t level) {
    // Values outside the ranges are ignored, negative ones included, so a selection cannot be
    // cleared through this call; ClearSlotPointers does that with -1, -1.
    if (slot >= 0 && slot < kBodySlotCount && type >= 0 && type < BodySlotInjuries::kTypes && level >= 0 &&
        level < BodySlotInjuries::kLevels) {
        m_aInjuries[static_cast<size_t>(slot)].Select(type, level);
    }
}

bool CCreatureObject::GetUsedSlotMask(uint32_t* mask) const {
    *mask = 0;
    if (GetPartCount() == 0) {
        return false;
    }
    for (int p = 0; p < GetPartCount(); ++p) {
        for (const MeshFace& face : GetPart(p)->Faces) {
            *mask |= face.nSlotMask;
        }
    }
    return true;
}

// A set bit hides its slot: mask 5 (bits 0 and 2) leaves out slots 0 and 2 and lists the rest.
void CCreatureObject::SetPartMask(uint32_t mask) {
    m_nPartMask = mask;
    // Only the list of bins to draw is rebuilt, from the counts of the last fill. The vertex
    // buffer and the second buffer's list are untouched, so changing the mask needs no rewrite.
    m_MainDrawList.clear();
    for (int slot = 0; slot < kSlotGroups; ++slot) {
        const SlotBins& bins = m_MainSlots[static_cast<size_t>(slot)];
        if ((mask & (1u << slot)) != 0) {
            continue;
        }
        for (int b = 0; b < bins.iCount; ++b) {
            if (bins.pBins[b].iCount != 0) {
                // The list points into the bins, so it must be rebuilt whenever the bins are
                // allocated again.
                m_MainDrawList.push_back(&bins.pBins[b]);
            }
        }
    }
}

void CCreatureObject::ClearSlotPointers() {
    for (BodySlotInjuries& injuries : m_aInjuries) {
        injuries.Select(-1, -1);
    }
}

void CCreatureObject::CopySlotInjuries(int32_t slot, const BodySlotInjuries& other) {
    if (slot >= 0 && slot < kBodySlotCount) {
        m_aInjuries[static_cast<size_t>(slot)].CopyFrom(other);
    }
}

// ---- skeleton ----

bool CCreatureObject::SetSkeleton(Skeleton* skeleton) {
    if (skeleton != nullptr && !skeleton->isLoaded()) {
        // Ownership has not been taken at this point; the caller still has to free the rejected
        // skeleton.
        return false;
    }
    // Passing the skeleton already held must not unlink or free it. The call then only switches
    // posing on again and renews the bone count.
    if (skeleton != m_pSkeleton.get()) {
        UnlinkSkeleton();
        m_pSkeleton.reset(skeleton);
    }
    m_bPosing = skeleton != nullptr ? 1 : 0;
    m_iBoneCount = skeleton != nullptr ? skeleton->GetBoneCount() : 0;
    return true;
}

BoneNode* CCreatureObject::GetBone(int index) const {
    return m_pSkeleton != nullptr ? m_pSkeleton->getBone(index) : nullptr;
}

int CCreatureObject::FindBone(const char* name) const {
    return m_pSkeleton != nullptr && name != nullptr ? m_pSkeleton->FindBone(name) : -1;
}

bool CCreatureObject::BoneMatrix(int index, D3DXMATRIX& matrix) const {
    // The index is checked against the stored bone count before GetBone is asked. On false the
    // matrix is left as it was.
    const BoneNode* bone = index >= 0 && index < GetBoneCount() ? GetBone(index) : nullptr;
    if (bone == nullptr) {
        return false;
    }
    matrix = bone->getWorldMatrix();
    return true;
}

bool CCreatureObject::AttachBoneMatrix(int index, D3DXMATRIX& matrix) const {
    const BoneNode* bone = index >= 0 && index < GetBoneCount() ? GetBone(index) : nullptr;
    if (bone == nullptr || bone->GetAttachBone() == nullptr) {
        return false;
    }
    // The matrix is that of the bone this bone is attached to, not its own; a bone without one
    // gives false.
    matrix = bone->GetAttachBone()->getWorldMatrix();
    return true;
}

int CCreatureObject::EffectEventFrames(int32_t animation, int32_t* frames, int capacity) {
    const CreatureAnimation* record = FindAnimation(animation);
    if (record == nullptr) {
        return 0;
    }
    int count = 0;
    for (const AnimationEffectEvent& event : record->GetEffectEvents()) {
        if (count >= capacity) {
            // Events beyond the capacity are dropped, so the result is the number of frames
            // written and not the number of events.
            break;
        }
        frames[count++] = event.iFrame;
    }
    return count;
}

bool CCreatureObject::GetWeaponBoneMatrix(int which, D3DXMATRIX* out) const {
    if (m_pSkeleton == nullptr) {
        return false;
    }
    // The order of this array defines the meaning of the which argument; any of the three may be
    // null if the skeleton lacks that bone.
    const BoneNode* bones[] = {m_pSkeleton->getWeaponBoneI(), m_pSkeleton->getWeaponBoneII(),
                               m_pSkeleton->getTwoHandedBone()};
    const BoneNode* bone = which >= 0 && which < 3 ? bones[which] : nullptr;
    if (bone == nullptr) {
        return false;
    }
    *out = bone->getWorldMatrix();
    return true;
}

void CCreatureObject::DrawSkeleton(Skeleton* skeleton) {
    if (skeleton != nullptr && skeleton->isLoaded()) {
        skeleton->drawBones();
    }
}

// ---- device loss ----

void CCreatureObject::ReleaseVertexBuffers() {
    logDebug("Releasing VBs for %s", m_szMeshName);
    for (IDirect3DVertexBuffer8** buffer : {&m_pMainBuffer, &m_pSecondBuffer}) {
        if (*buffer != nullptr) {
            (*buffer)->Release();
            *buffer = nullptr;
        }
    }
    m_iMainBufferTriangles = 0;
    // The state blocks go together with the buffers, and RecreateVertexBuffers records them again.
    // The bins and the skinned parts stay in memory.
    DeleteStateBlocks();
    logDebug("...DONE\n");
}

bool CCreatureObject::RecreateVertexBuffers(int flag) {
    logDebug("Recreating VBs for %s", m_szMeshName);
    for (const SlotBins& slot : m_MainSlots) {
        for (int b = 0; b < slot.iCount; ++b) {
            // The counts start again from zero for the new fill, while the bin storage allocated
            // at loading is kept.
            slot.pBins[b].iCount = 0;
        }
    }
    // Recorded before the buffers are created, the same order as in both load functions.
    RecordStateBlocks();
    const bool created = CreateVertexBuffers(flag);
    logDebug("...DONE\n");
    return created;
}

// ---- skeleton files ----

Skeleton* loadSkeletonFile(const char* path) {
    auto skeleton = std::make_unique<Skeleton>();
    // On failure the unique_ptr frees the half-loaded skeleton. On success ownership goes to the
    // caller, who can pass it on to SetSkeleton.
    return skeleton->LoadFromFile(path) ? skeleton.release() : nullptr;
}

Skeleton* loadSkeletonFromArchive(const char* name) {
    auto skeleton = std::make_unique<Skeleton>();
    return skeleton->LoadFromArchive(name, -1) ? skeleton.release() : nullptr;
}
