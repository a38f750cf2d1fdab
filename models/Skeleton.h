#pragma once
// Skeleton: the bone hierarchy of an animated creature, read from a bns file (header, animation info
// record, then per node its record, child indices and key tracks). The same files carry the animations:
// the animation cache reads them through a temporary Skeleton and keeps only the tracks.

#include "models/BoneNode.h"

#include <memory>
#include <vector>

class CMemFile;
class CPointBody;
class IDirect3DDevice8;
class IDirect3DTexture8;

class Skeleton : public BoneNode {
public:
    static constexpr uint32_t kMagic = 0x05736E62; // "bns" and 5
    static constexpr int kHeaderSize = 12;
    static constexpr int kNodeRecordSize = 306;
    static constexpr int kTrackHeaderSize = 8;
    // Deeper bone chains than this are refused: posing recurses once per level.
    static constexpr int kMaxDepth = 256;

    Skeleton();
    ~Skeleton() override;

    bool LoadFromFile(const char* path);
    // From the model archive: by name when index is -1, else by entry index.
    bool LoadFromArchive(const char* name, int index);
    // Reads a whole bns file from the memory file; source names it in the log lines.
    bool LoadFromMemFile(CMemFile& file, const char* source);
    // Destroys the bones, empties the weapon and effect lists, clears the loaded flag.
    void Release() override;

    bool isLoaded() const { return m_bLoaded != 0; }
    int GetBoneCount() const { return m_iBoneCount; }
    // Null for an index outside the bones.
    BoneNode* getBone(int index) const;
    // Index of the first bone named so, ignoring the case of A to Z; -1 when none.
    int FindBone(const char* name) const;
    const std::vector<BoneNode*>& getWeaponBones() const { return m_WeaponBones; }
    const std::vector<BoneNode*>& getEffectBones() const { return m_EffectBones; }
    BoneNode* getWeaponBoneI() const { return m_pWeaponBoneI; }
    BoneNode* getWeaponBoneII() const { return m_pWeaponBoneII; }
    BoneNode* getTwoHandedBone() const { return m_pTwoHandedBone; }

    // Track lending: arrays of bone-count pointers; null sets every bone's pointer to null.
    void setBoneTracks(KeyTrackSet* const* tracks);
    void getBoneTracks(KeyTrackSet** tracks) const;
    void setBoneInfos(AnimationInfo* const* infos);
    // Frees the tracks and infos the bones read from the skeleton's own file: a creature's skeleton
    // poses with the ones its animations lend.
    void deleteBoneTracks();
    void getBoneInfos(AnimationInfo** infos) const;
    // Bone i gets blend tracks[i] and the parameter; null clears every bone's blend tracks.
    void setBlendTracks(KeyTrackSet* const* tracks, int32_t parameter);
    void setAllTrackModes(bool positionOn, float positionWeight, bool rotationOn, float rotationWeight);
    void setBlendFrame(int frame) { m_iBlendFrame = frame; }
    int getBlendFrame() const { return m_iBlendFrame; }
    // Single-bone and whole-skeleton variants of the blend settings.
    void setBoneTrackModes(int index, bool positionOn, float positionWeight, bool rotationOn,
                           float rotationWeight);
    void setBoneBlendTracks(int index, KeyTrackSet* tracks, int32_t parameter);
    void copyTrackModes(const Skeleton& other);
    // Copies every bone's bind world matrix from a skeleton of the same bone count.
    bool copyBindWorldMatrices(const Skeleton& other);
    void setSpareMatrix(const D3DXMATRIX& m) { m_mSpare = m; }

    // Poses every root bone (and so every bone) at frame f, blend tracks at the blend frame, then
    // takes the box of the bones' world positions.
    void Pose(int frame);
    void getBounds(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const;

    // Keeps the bodies and binds each to the bone of its bone index; an index outside the bones unbinds it.
    void attachPointBodies(const std::vector<CPointBody*>& bodies);
    const std::vector<CPointBody*>& getPointBodies() const { return m_PointBodies; }
    // Forgets the bodies (their owner is about to delete them).
    void clearPointBodies() { m_PointBodies.clear(); }

    // Bone debug drawing: a line from every bone to its parent and a point sprite on every joint
    // (mesh-part nodes are skipped, their children drawn). The device is not referenced.
    void setDevice(IDirect3DDevice8* device);
    void drawBones();
    // The image file of the joint points, a debug texture outside the archives; empty (the default)
    // leaves the points untextured.
    static void setBonePointTexturePath(const char* path);

private:
    bool ReadHeader(CMemFile& file, const char* source, int32_t& nodeCount, int32_t& infoCount);
    bool ReadNode(CMemFile& file, const char* source, int index);
    bool ReadChildren(CMemFile& file, const char* source, BoneNode& bone, int32_t childCount);
    void ClassifyBone(BoneNode& bone);
    bool CheckTree(const char* source) const;
    bool Refuse(const char* source, const char* why);
    void DrawBone(const BoneNode* bone);

    uint8_t m_bLoaded = 0;
    int32_t m_iBoneCount = 0;
    std::unique_ptr<BoneNode[]> m_pBones;
    std::vector<BoneNode*> m_WeaponBones;
    std::vector<BoneNode*> m_EffectBones;
    BoneNode* m_pWeaponBoneI = nullptr;
    BoneNode* m_pWeaponBoneII = nullptr;
    BoneNode* m_pTwoHandedBone = nullptr;
    int32_t m_iBlendFrame = 0;
    IDirect3DDevice8* m_pDevice = nullptr;
    IDirect3DTexture8* m_pBonePointTexture = nullptr;
    std::vector<CPointBody*> m_PointBodies; // not owned
    D3DXMATRIX m_mSpare;
};
