/*
 * Keeps an array of bones working as one posable tree: passes track and blend pointers to the
 * bones, poses them from the roots, measures the box around them and draws them for debugging. The
 * bones sit in one array, and the child lists, weapon lists and special bone pointers refer into
 * it, so they share its lifetime and fall together in Release. A pose first needs a loaded tree
 * and tracks on its bones; the bounds and the debug drawing then read the world positions which
 * that pose left behind.
 */
#include "models/Skeleton.h"

#include "models/CpuCaps.h"
#include "models/PointBody.h"
#include "models/RenderStateBits.h"
#include "platform/sys/NeverDestroyed.h"

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/sys/SysPath.h"

#include <cstring>
#include <string>

#include <algorithm>

namespace {

// Never destroyed: a frame that loads a creature's skeleton reads it, also while an exit() runs the
// static destructors.
std::string& bonePointTexturePath() {
    static NeverDestroyed<std::string> path;
    return *path;
}

// Must match the vertex format set in drawBones: 12 bytes of position, then 4 bytes of diffuse
// colour, a stride of 16.
struct BoneVertex {
    float x, y, z;
    D3DCOLOR colour;
};

} // namespace

Skeleton::Skeleton() {
    m_iKind = kNodeSkeleton;
    D3DXMatrixIdentity(&m_mSpare);
}

// The joint texture is released here and not in Release, so it survives loading another skeleton
// into this object. The qualified call names the version that runs, since a destructor does not
// dispatch to derived classes.
Skeleton::~Skeleton() {
    if (m_pBonePointTexture != nullptr) {
        m_pBonePointTexture->Release();
    }
    Skeleton::Release();
}

// The lists and special pointers refer into m_pBones, so they are emptied along with it. With the
// count at 0, getBone returns null and the loops over the bones do nothing. The blend frame,
// device and spare matrix are not reset here.
void Skeleton::Release() {
    BoneNode::Release();
    m_pBones.reset();
    m_iBoneCount = 0;
    m_WeaponBones.clear();
    m_EffectBones.clear();
    m_pWeaponBoneI = nullptr;
    m_pWeaponBoneII = nullptr;
    m_pTwoHandedBone = nullptr;
    m_bLoaded = 0;
    m_PointBodies.clear();
}

// Loading calls Release, which empties this list, so bodies have to be attached again after a
// load.
void Skeleton::attachPointBodies(const std::vector<CPointBody*>& bodies) {
    m_PointBodies = bodies;
    for (CPointBody* body : m_PointBodies) {
        body->setBone(getBone(body->getBoneIndex()));
    }
}

// The returned pointer is good until the next Release or load, which destroys the array.
BoneNode* Skeleton::getBone(int index) const {
    return index >= 0 && index < m_iBoneCount ? &m_pBones[static_cast<size_t>(index)] : nullptr;
}

int Skeleton::FindBone(const char* name) const {
    for (int i = 0; i < m_iBoneCount; ++i) {
        if (sysCompareNoCase(m_pBones[static_cast<size_t>(i)].getName(), name) == 0) {
            return i;
        }
    }
    return -1;
}

// Overwrites the pointers without freeing what they held. Tracks read from the skeleton's own file
// must first be freed with deleteBoneTracks or saved with getBoneTracks, or they leak.
void Skeleton::setBoneTracks(KeyTrackSet* const* tracks) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        m_pBones[static_cast<size_t>(i)].m_pKeyTracks = tracks != nullptr ? tracks[i] : nullptr;
    }
}

void Skeleton::getBoneTracks(KeyTrackSet** tracks) const {
    for (int i = 0; i < m_iBoneCount; ++i) {
        tracks[i] = m_pBones[static_cast<size_t>(i)].m_pKeyTracks;
    }
}

void Skeleton::setBoneInfos(AnimationInfo* const* infos) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        m_pBones[static_cast<size_t>(i)].m_pAnimationInfo = infos != nullptr ? infos[i] : nullptr;
    }
}

// Deletes whatever the bones point to at this moment, so it must run before tracks or infos are
// lent; afterwards it would free the lender's objects. The pointers become null, which makes a
// second call harmless.
void Skeleton::deleteBoneTracks() {
    for (int i = 0; i < m_iBoneCount; ++i) {
        BoneNode& bone = m_pBones[static_cast<size_t>(i)];
        delete bone.m_pKeyTracks;
        bone.m_pKeyTracks = nullptr;
        delete bone.m_pAnimationInfo;
        bone.m_pAnimationInfo = nullptr;
    }
}

void Skeleton::getBoneInfos(AnimationInfo** infos) const {
    for (int i = 0; i < m_iBoneCount; ++i) {
        infos[i] = m_pBones[static_cast<size_t>(i)].m_pAnimationInfo;
    }
}

void Skeleton::setBlendTracks(KeyTrackSet* const* tracks, int32_t parameter) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        if (tracks != nullptr) {
            m_pBones[static_cast<size_t>(i)].setBlendTracks(tracks[i], parameter);
        } else {
            m_pBones[static_cast<size_t>(i)].setBlendTracks(nullptr, 0);
        }
    }
}

void Skeleton::setAllTrackModes(bool positionOn, float positionWeight, bool rotationOn,
                                float rotationWeight) {
    for (int i = 0; i < m_iBoneCount; ++i) {
        setBoneTrackModes(i, positionOn, positionWeight, rotationOn, rotationWeight);
    }
}

void Skeleton::setBoneTrackModes(int index, bool positionOn, float positionWeight, bool rotationOn,
                                 float rotationWeight) {
    if (BoneNode* bone = getBone(index)) {
        bone->setPositionBlend(positionOn, positionWeight);
        bone->setRotationBlend(rotationOn, rotationWeight);
    }
}

void Skeleton::setBoneBlendTracks(int index, KeyTrackSet* tracks, int32_t parameter) {
    if (BoneNode* bone = getBone(index)) {
        bone->setBlendTracks(tracks, parameter);
    }
}

// Bones are matched by index, not by name. With 40 bones here and 55 in the other, 40 are copied;
// if this skeleton has more, its surplus bones keep their settings. Blend tracks and the blend
// frame are not copied.
void Skeleton::copyTrackModes(const Skeleton& other) {
    const int count = std::min(m_iBoneCount, other.m_iBoneCount);
    for (int i = 0; i < count; ++i) {
        const BoneNode& from = other.m_pBones[static_cast<size_t>(i)];
        setBoneTrackModes(i, from.m_bPositionBlend != 0, from.m_fPositionBlendWeight,
                          from.m_bRotationBlend != 0, from.m_fRotationBlendWeight);
    }
}

// On a different bone count nothing has been changed yet when it returns false.
bool Skeleton::copyBindWorldMatrices(const Skeleton& other) {
    if (other.m_iBoneCount != m_iBoneCount) {
        return false;
    }
    for (int i = 0; i < m_iBoneCount; ++i) {
        m_pBones[static_cast<size_t>(i)].m_mBindWorld = other.m_pBones[static_cast<size_t>(i)].m_mBindWorld;
    }
    return true;
}

void Skeleton::Pose(int frame) {
    // The box starts inside out so that the first bone sets both corners: a single bone at (1, 2,
    // 3) gives that point as minimum and maximum. Without bones it stays inverted, the minimum
    // above the maximum.
    m_vBoxMin = D3DXVECTOR3(10000.0f, 10000.0f, 10000.0f);
    m_vBoxMax = D3DXVECTOR3(-10000.0f, -10000.0f, -10000.0f);
    if (useFastMath()) {
        for (int i = 0; i < m_iBoneCount; ++i) {
            m_pBones[static_cast<size_t>(i)].prefetchPoseNode();
        }
        for (int i = 0; i < m_iBoneCount; ++i) {
            m_pBones[static_cast<size_t>(i)].prefetchPoseKeys();
        }
    }
    // Roots have no parent bone, so the identity stands in for a parent matrix. The box loop has
    // to follow this recursion, because it reads the world positions of the new pose.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (BoneNode* root : m_Children) {
        root->poseRecursive(&identity, frame, m_iBlendFrame);
    }
    for (int i = 0; i < m_iBoneCount; ++i) {
        const D3DXVECTOR3 p = m_pBones[static_cast<size_t>(i)].getWorldPosition();
        D3DXVec3Minimize(&m_vBoxMin, &m_vBoxMin, &p);
        D3DXVec3Maximize(&m_vBoxMax, &m_vBoxMax, &p);
    }
}

void Skeleton::getBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const {
    *minimum = m_vBoxMin;
    *maximum = m_vBoxMax;
}

void Skeleton::setBonePointTexturePath(const char* path) {
    bonePointTexturePath() = path != nullptr ? path : "";
}

// The texture path must be set before this call to have an effect. A failed load leaves the
// pointer null, so the next call with a device tries again; once loaded, the texture is kept.
void Skeleton::setDevice(IDirect3DDevice8* device) {
    m_pDevice = device;
    if (device != nullptr && m_pBonePointTexture == nullptr && !bonePointTexturePath().empty()) {
        if (FAILED(D3DXCreateTextureFromFile(device, bonePointTexturePath().c_str(), &m_pBonePointTexture))) {
            m_pBonePointTexture = nullptr;
        }
    }
}

void Skeleton::drawBones() {
    if (m_pDevice == nullptr) {
        return;
    }
    // DrawBone switches the blend factors for lines and points, so both are saved here and put
    // back at the end. The other states set below stay changed for the caller.
    DWORD source = 0;
    DWORD destination = 0;
    m_pDevice->GetRenderState(D3DRS_SRCBLEND, &source);
    m_pDevice->GetRenderState(D3DRS_DESTBLEND, &destination);
    m_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_pDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    for (const BoneNode* root : m_Children) {
        DrawBone(root);
    }
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, source);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, destination);
}

// Draws a node, then recurses into its children, so a mesh-part node does not hide the bones below
// it. The line is drawn opaque and the joint alpha blended, hence the switch of blend factors
// between them.
void Skeleton::DrawBone(const BoneNode* bone) {
    if (bone->getKind() != kNodeMeshPart) {
        const D3DCOLOR line = bone->isHighlighted() ? 0xFFFF0000 : 0xFF00FFFF;
        const D3DCOLOR point = bone->isHighlighted() ? 0xFFFF1111 : 0xFF99FF99;
        const D3DXVECTOR3 p = bone->getWorldPosition();
        if (const BoneNode* parent = bone->GetAttachBone()) {
            const D3DXVECTOR3 q = parent->getWorldPosition();
            const BoneVertex segment[2] = {{p.x, p.y, p.z, line}, {q.x, q.y, q.z, line}};
            m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
            m_pDevice->SetTexture(0, nullptr);
            m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, segment, sizeof(BoneVertex));
        }
        const BoneVertex joint = {p.x, p.y, p.z, point};
        // Float render states travel as the bits of a DWORD. With all three scale factors at 1, a
        // joint at distance 2 is scaled by 1 / sqrt(1 + 2 + 4), about 0.38, so in a viewport 600
        // pixels high it is about 11 pixels wide.
        m_pDevice->SetRenderState(D3DRS_POINTSIZE, floatBits(0.05f));
        m_pDevice->SetRenderState(D3DRS_POINTSIZE_MIN, floatBits(0.05f));
        for (D3DRENDERSTATETYPE factor : {D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C}) {
            m_pDevice->SetRenderState(factor, floatBits(1.0f));
        }
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDevice->SetTexture(0, m_pBonePointTexture);
        m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &joint, sizeof(BoneVertex));
        m_pDevice->SetTexture(0, nullptr);
    }
    for (int i = 0; i < bone->getChildCount(); ++i) {
        DrawBone(bone->getChild(i));
    }
}
