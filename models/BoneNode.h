#pragma once
// BoneNode: the node of every 3D tree of the models (bones, skeletons, mesh parts, models). A named
// node with a parent, children, a local pose (position, rotation, scale), a bind pose, world matrices,
// a box, and the key tracks and animation info that pose it. Posing is recursive over the children.

#include "models/AnimationInfo.h"
#include "models/KeyTrackSet.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <vector>

// Node kinds.
constexpr int32_t kNodeBone = 0;
constexpr int32_t kNodeSkeleton = 1;
constexpr int32_t kNodeMeshPart = 2;
constexpr int32_t kNodeWeaponBone = 3;
constexpr int32_t kNodeEffectBone = 4;
constexpr int32_t kNodeStaticModel = 6;
constexpr int32_t kNodeCreatureModel = 7;

class BoneNode {
public:
    static constexpr int kNameSize = 65;

    BoneNode();
    BoneNode(const BoneNode&) = delete;
    BoneNode& operator=(const BoneNode&) = delete;

    // The frame count of the node's animation info; 0 without one.
    virtual int GetFrameCount() const;
    virtual ~BoneNode();
    // Frees the key tracks and the animation info, empties the children, clears the blend tracks, the
    // parent and both names.
    virtual void Release();

    const char* getName() const { return m_szName; }
    const char* getParentName() const { return m_szParentName; }
    int32_t getKind() const { return m_iKind; }
    int32_t getIndex() const { return m_iIndex; }
    int getChildCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside the children.
    BoneNode* getChild(int index) const;
    // The node this one hangs on (the parent); null for a root.
    BoneNode* GetAttachBone() const { return m_pParent; }
    // A model hung on a bone records that bone as its parent; null takes it off.
    void SetAttachBone(BoneNode* bone) { m_pParent = bone; }

    void setBlendTracks(KeyTrackSet* tracks, int32_t parameter);
    void setPositionBlend(bool on, float weight);
    void setRotationBlend(bool on, float weight);
    KeyTrackSet* getBlendTracks() const { return m_pBlendTracks; }
    // The node takes the pointers as they are; the owner of lent ones sets them back to null before the
    // node is released.
    void setKeyTracks(KeyTrackSet* tracks) { m_pKeyTracks = tracks; }
    KeyTrackSet* getKeyTracks() const { return m_pKeyTracks; }
    void setAnimationInfo(AnimationInfo* info) { m_pAnimationInfo = info; }
    AnimationInfo* getAnimationInfo() const { return m_pAnimationInfo; }
    bool isHighlighted() const { return m_bHighlighted != 0; }
    void setHighlighted(bool on) { m_bHighlighted = on ? 1 : 0; }

    // Translation by minus the box centre.
    void getCentringMatrix(D3DXMATRIX* out) const;
    // Uniform scaling by the largest of size / extent over the three axes; 0 when no extent is positive.
    void getFitScaleMatrix(float size, D3DXMATRIX* out) const;

    // The pose step of this node and its subtree: sample the tracks at frame f, blend toward the blend
    // tracks at frame g, local matrix (rotation, then translation) times the parent's world matrix.
    void poseRecursive(const D3DXMATRIX* parentWorld, int f, int g);
    // Cache hints for the pose step: first the node's pose fields and its tracks, then (once the tracks
    // are on their way) their keys. Run over every bone before the walk, the loads of all bones overlap
    // instead of each bone waiting on its chain of pointers in turn.
    void prefetchPoseNode() const;
    void prefetchPoseKeys() const;
    void blendPositionKey(int g);
    void blendRotationKey(int g);

    const D3DXVECTOR3& getPosition() const { return m_vPosition; }
    const D3DXQUATERNION& getRotation() const { return m_qRotation; }
    const D3DXVECTOR3& getBindPosition() const { return m_vBindPosition; }
    const D3DXQUATERNION& getBindRotation() const { return m_qBindRotation; }
    const D3DXVECTOR3& getBindScale() const { return m_vBindScale; }
    const D3DXMATRIX& getOffsetMatrix() const { return m_mOffset; }
    const D3DXMATRIX& getBindWorldMatrix() const { return m_mBindWorld; }
    const D3DXMATRIX& getWorldMatrix() const { return m_mWorld; }
    D3DXVECTOR3 getWorldPosition() const { return D3DXVECTOR3(m_mWorld._41, m_mWorld._42, m_mWorld._43); }
    void setWorldMatrix(const D3DXMATRIX& world) { m_mWorld = world; }
    void setOffsetMatrix(const D3DXMATRIX& offset) { m_mOffset = offset; }
    void setBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
    const D3DXVECTOR3& getBoxMinimum() const { return m_vBoxMin; }
    const D3DXVECTOR3& getBoxMaximum() const { return m_vBoxMax; }

protected:
    friend class Skeleton;

    D3DXMATRIX m_mSavedParent;
    int32_t m_iKind = kNodeBone;
    char m_szName[kNameSize] = {};
    char m_szParentName[kNameSize] = {};
    std::vector<BoneNode*> m_Children; // not owned
    int32_t m_iInfoRecordCount = 0;
    AnimationInfo* m_pAnimationInfo = nullptr; // owned unless lent
    KeyTrackSet* m_pKeyTracks = nullptr;       // owned unless lent
    KeyTrackSet* m_pBlendTracks = nullptr;     // not owned
    int32_t m_iIndex = 0;
    int32_t m_iBlendParameter = 0;
    float m_fPositionBlendWeight = 0.0f;
    uint8_t m_bPositionBlend = 0;
    float m_fRotationBlendWeight = 0.0f;
    uint8_t m_bRotationBlend = 0;
    uint8_t m_bHighlighted = 0;
    BoneNode* m_pParent = nullptr;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXQUATERNION m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_vScale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_vSecondPosition{0.0f, 0.0f, 0.0f};
    D3DXQUATERNION m_qSecondRotation{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vSecondScale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_vBindPosition{0.0f, 0.0f, 0.0f};
    D3DXQUATERNION m_qBindRotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_vBindScale{1.0f, 1.0f, 1.0f};
    D3DXMATRIX m_mOffset;
    D3DXMATRIX m_mRotationOffset;
    D3DXMATRIX m_mBindWorld;
    D3DXMATRIX m_mPart;
    D3DXMATRIX m_mWorld;
    D3DXMATRIX m_mRotationWorld;
    D3DXVECTOR3 m_vBoxMin{100000.0f, 100000.0f, 100000.0f};
    D3DXVECTOR3 m_vBoxMax{-100000.0f, -100000.0f, -100000.0f};
};
