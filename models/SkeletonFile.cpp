// Reading bns files into a Skeleton. Every count and index of the file is checked against what the
// file and the bone array hold; a file that breaks one is refused with a log line.

#include "engine/ArchiveFile.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "models/ModelArchive.h"
#include "models/Skeleton.h"

#include <cstring>

namespace {

// The least a node can take up: its record of 306 bytes and a track header of 8, with no children
// and no keys, 314 in all.
constexpr int kMinimumNodeSize = Skeleton::kNodeRecordSize + Skeleton::kTrackHeaderSize;

// Assembles the value low byte first, so the pointer needs no alignment, which matters as records
// hold numbers at odd offsets. The bytes 62 6E 73 05 give 0x05736E62.
uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t loadI32(const uint8_t* p) {
    return static_cast<int32_t>(loadU32(p));
}

float loadF32(const uint8_t* p) {
    const uint32_t bits = loadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The sixteen floats fill the matrix row by row: float 7, at byte 28, goes to m[1][3].
void loadMatrix(const uint8_t* p, D3DXMATRIX& m) {
    for (int i = 0; i < 16; ++i) {
        m.m[i / 4][i % 4] = loadF32(p + 4 * i);
    }
}

// A NUL-terminated name of at most 64 characters in a 65-byte field; false when it has no NUL.
bool copyName(const uint8_t* field, char* out) {
    const void* end = std::memchr(field, 0, BoneNode::kNameSize);
    if (end == nullptr) {
        return false;
    }
    // Copies up to and including the NUL, 5 bytes for a name of 4 characters; the rest of out is
    // left as it was.
    std::memcpy(out, field, static_cast<size_t>(static_cast<const uint8_t*>(end) - field) + 1);
    return true;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void appendToList(std::vector<BoneNode*>& list, BoneNode* node) {
    if (list.capacity() == 0) {
        list.reserve(16);
    }
    list.push_back(node);
}

} // namespace

// The record must hold 75 + kTailSize bytes. A name that fills its field is cut to fit the NUL
// here, whereas a node name without one gets the file refused.
void AnimationInfo::Decode(const uint8_t* record) {
    nFirst = static_cast<int16_t>(record[0] | record[1] << 8);
    std::memcpy(szName, record + 2, kNameSize);
    szName[kNameSize - 1] = 0;
    nFrameCount = loadI32(record + 67);
    nFramesPerSecond = loadI32(record + 71);
    std::memcpy(abTail, record + 75, kTailSize);
}

// If the file can't be read, the skeleton keeps its present bones; once LoadFromMemFile starts,
// they are gone even if the data is refused.
bool Skeleton::LoadFromFile(const char* path) {
    CMemFile file;
    if (path == nullptr || !file.LoadFile(path)) {
        return false;
    }
    return LoadFromMemFile(file, path);
}

// The name is required even when an index picks the entry, because it identifies the source in the
// log lines.
bool Skeleton::LoadFromArchive(const char* name, int index) {
    CArchiveFile* archive = getModelArchive();
    CMemFile file;
    if (archive == nullptr || name == nullptr) {
        return false;
    }
    const int loaded = index == -1 ? archive->LoadMemFile(file, name) : archive->LoadMemFileAt(file, index);
    if (loaded == 0) {
        return false;
    }
    return LoadFromMemFile(file, name);
}

// Drops everything read so far, so a refused file leaves an empty, unloaded skeleton. It returns
// false so that callers can log, clean up and fail in one statement.
bool Skeleton::Refuse(const char* source, const char* why) {
    logDebug("Skeleton file %s refused: %s\n", source, why);
    Release();
    return false;
}

bool Skeleton::ReadHeader(CMemFile& file, const char* source, int32_t& nodeCount, int32_t& infoCount) {
    uint32_t magic = 0;
    if (!file.ReadUInt32(magic) || magic != kMagic) {
        return Refuse(source, "not a bns file");
    }
    if (!file.ReadInt32(nodeCount) || !file.ReadInt32(infoCount)) {
        return Refuse(source, "the header is cut short");
    }
    // Bounds the count before LoadFromMemFile allocates that many bones. With 1000 bytes left, 3
    // nodes (942 bytes) pass and 4 (1256) are refused. The product is taken in 64 bits since a
    // large count would overflow 32. Passing is no proof that the nodes fit, so later reads check
    // for themselves.
    if (nodeCount < 0 || static_cast<int64_t>(nodeCount) * kMinimumNodeSize > file.GetRemaining()) {
        return Refuse(source, "the node count does not fit the file");
    }
    // The skeleton has room for one animation record; none leaves every bone in its bind pose.
    if (infoCount != 0 && infoCount != 1) {
        return Refuse(source, "the animation record count is not 0 or 1");
    }
    m_iInfoRecordCount = infoCount;
    if (infoCount == 1) {
        uint8_t record[AnimationInfo::kRecordSize];
        if (file.Read(record, AnimationInfo::kRecordSize) != AnimationInfo::kRecordSize) {
            return Refuse(source, "the animation record is cut short");
        }
        m_pAnimationInfo = new AnimationInfo;
        m_pAnimationInfo->Decode(record);
    }
    return true;
}

// Prefixes and full names are compared with case, unlike in FindBone. The lists keep file order;
// if two bones share one of the three special names, the later one takes the pointer, though both
// are listed.
void Skeleton::ClassifyBone(BoneNode& bone) {
    bone.m_iKind = kNodeBone;
    if (startsWith(bone.m_szName, "bronie_")) {
        bone.m_iKind = kNodeWeaponBone;
        appendToList(m_WeaponBones, &bone);
        if (std::strcmp(bone.m_szName, "bronie_weapon_I") == 0) {
            m_pWeaponBoneI = &bone;
        } else if (std::strcmp(bone.m_szName, "bronie_weapon_II") == 0) {
            m_pWeaponBoneII = &bone;
        } else if (std::strcmp(bone.m_szName, "bronie_two_handed") == 0) {
            m_pTwoHandedBone = &bone;
        }
    } else if (startsWith(bone.m_szName, "fx_")) {
        bone.m_iKind = kNodeEffectBone;
        appendToList(m_EffectBones, &bone);
    }
}

bool Skeleton::ReadChildren(CMemFile& file, const char* source, BoneNode& bone, int32_t childCount) {
    if (childCount <= 0) {
        return true;
    }
    // This check also covers the reads in the loop below, which therefore don't test their result.
    if (childCount > m_iBoneCount || static_cast<int64_t>(childCount) * 4 > file.GetRemaining()) {
        return Refuse(source, "a child count exceeds the nodes or the file");
    }
    bone.m_Children.reserve(static_cast<size_t>(childCount));
    for (int32_t i = 0; i < childCount; ++i) {
        int32_t child = -1;
        file.ReadInt32(child);
        if (child < 0 || child >= m_iBoneCount) {
            return Refuse(source, "a child index lies outside the nodes");
        }
        // The child may be a node that has not been read yet. Its address is already valid because
        // the whole bone array is allocated before the first node is read.
        bone.m_Children.push_back(&m_pBones[static_cast<size_t>(child)]);
    }
    return true;
}

// Reads one node in file order: the fixed record, the child indices, then the key tracks. The next
// node starts where the tracks end, so none of these parts may be skipped.
bool Skeleton::ReadNode(CMemFile& file, const char* source, int index) {
    uint8_t record[kNodeRecordSize];
    if (file.Read(record, kNodeRecordSize) != kNodeRecordSize) {
        return Refuse(source, "a node record is cut short");
    }
    BoneNode& bone = m_pBones[static_cast<size_t>(index)];
    bone.m_iIndex = index;
    // Each bone gets an info object of its own, filled from the file's animation record if there
    // is one, so that deleteBoneTracks can delete them bone by bone.
    auto* info = new AnimationInfo;
    if (m_pAnimationInfo != nullptr) {
        info->nFrameCount = m_pAnimationInfo->nFrameCount;
        info->nFramesPerSecond = m_pAnimationInfo->nFramesPerSecond;
        info->nFirst = m_pAnimationInfo->nFirst;
    }
    bone.m_pAnimationInfo = info;
    char parentName[BoneNode::kNameSize];
    if (!copyName(record, bone.m_szName) || !copyName(record + 65, parentName)) {
        return Refuse(source, "a node name has no end within its 65 bytes");
    }
    ClassifyBone(bone);
    // Matrices are 64 bytes each, from 138 and 202. Position follows at 266, rotation at 278 and
    // scale at 294, whose 12 bytes end exactly at 306, the record size.
    loadMatrix(record + 138, bone.m_mOffset);
    loadMatrix(record + 202, bone.m_mBindWorld);
    bone.m_mWorld = bone.m_mBindWorld;
    bone.m_vBindPosition = D3DXVECTOR3(loadF32(record + 266), loadF32(record + 270), loadF32(record + 274));
    bone.m_qBindRotation = D3DXQUATERNION(loadF32(record + 278), loadF32(record + 282), loadF32(record + 286),
                                          loadF32(record + 290));
    bone.m_vBindScale = D3DXVECTOR3(loadF32(record + 294), loadF32(record + 298), loadF32(record + 302));
    // The current pose starts as the bind pose, so a bone has usable values before it is first
    // posed.
    bone.m_vPosition = bone.m_vBindPosition;
    bone.m_qRotation = bone.m_qBindRotation;
    bone.m_vScale = bone.m_vBindScale;
    bone.setPositionBlend(false, 0.0f);
    bone.setRotationBlend(false, 0.0f);
    const int32_t parent = loadI32(record + 130);
    // A parent index outside the nodes, such as -1, is not an error: the parent stays null and
    // LoadFromMemFile makes the bone a root.
    if (parent >= 0 && parent < m_iBoneCount) {
        bone.m_pParent = &m_pBones[static_cast<size_t>(parent)];
        std::memcpy(bone.m_szParentName, parentName, sizeof(parentName));
    }
    // ReadChildren has already logged and released, so the failure is just passed on.
    if (!ReadChildren(file, source, bone, loadI32(record + 134))) {
        return false;
    }
    bone.m_pKeyTracks = new KeyTrackSet;
    if (!readBnsTracks(file, *bone.m_pKeyTracks)) {
        return Refuse(source, "the key tracks of a node run past the end");
    }
    return true;
}

// Every node is listed as a child at most once, and no chain of child lists is deeper than kMaxDepth
// (which also rules out cycles): posing from the roots then visits each node at most once per root.
bool Skeleton::CheckTree(const char* source) const {
    // Turns the child lists around: listedBy holds, for each node, the node that lists it, or -1.
    // If node 0 lists 1 and 2, it becomes {-1, 0, 0}.
    std::vector<int> listedBy(static_cast<size_t>(m_iBoneCount), -1);
    for (int i = 0; i < m_iBoneCount; ++i) {
        for (const BoneNode* child : m_pBones[static_cast<size_t>(i)].m_Children) {
            int& owner = listedBy[static_cast<size_t>(child->m_iIndex)];
            if (owner != -1) {
                logDebug("Skeleton file %s refused: node %d is listed as a child twice\n", source,
                         child->m_iIndex);
                return false;
            }
            owner = i;
        }
    }
    // Climbs from every node to one that nobody lists. In a loop the climb would never end, so the
    // step limit catches it: 256 steps pass, the 257th refuses the file.
    for (int i = 0; i < m_iBoneCount; ++i) {
        int depth = 0;
        for (int node = i; listedBy[static_cast<size_t>(node)] != -1;
             node = listedBy[static_cast<size_t>(node)]) {
            if (++depth > kMaxDepth) {
                logDebug("Skeleton file %s refused: the child lists of node %d loop or nest too deep\n",
                         source, i);
                return false;
            }
        }
    }
    return true;
}

// The bone count is set before the nodes are read, as the parent and child indices are checked
// against it. CheckTree has to wait until all nodes are read, because it uses their stored
// indices. A file with no nodes loads as an empty skeleton.
bool Skeleton::LoadFromMemFile(CMemFile& file, const char* source) {
    Release();
    int32_t nodeCount = 0;
    int32_t infoCount = 0;
    if (!ReadHeader(file, source, nodeCount, infoCount)) {
        return false;
    }
    m_pBones = std::make_unique<BoneNode[]>(static_cast<size_t>(nodeCount));
    m_iBoneCount = nodeCount;
    for (int i = 0; i < nodeCount; ++i) {
        if (!ReadNode(file, source, i)) {
            return false;
        }
    }
    if (!CheckTree(source)) {
        // CheckTree is const and only logs, so the bones are released here.
        Release();
        return false;
    }
    // Roots are found by their missing parent link, not by the child lists. They become the
    // skeleton's own children, from which Pose and drawBones start.
    for (int i = 0; i < nodeCount; ++i) {
        if (m_pBones[static_cast<size_t>(i)].m_pParent == nullptr) {
            m_Children.push_back(&m_pBones[static_cast<size_t>(i)]);
        }
    }
    m_bLoaded = 1;
    return true;
}
