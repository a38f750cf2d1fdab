#pragma once
// The generated model set of the demo and the tests: a sword (hilt, blade, a double-sided tassel, two
// textured materials, a ".text" list and the blade segment as its first point list), a dagger, an axe, a
// bow and an arrow of boxes, a procedural humanoid and a procedural four-legged wolf, each with a bns
// skeleton, skinned box limbs in distinct body slots, two textured materials, a small double-sided part,
// an ".inj" file and bns animations whose frames are milliseconds (a 1,000 ms walk has 1,001 frames, keys
// every 50 ms). Files come back as archive entries ("models\..." and "Textures\..."); modelgen writes
// them into a directory.

#include "tools/bns/BnsWriter.h"
#include "tools/models/MshWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct GeneratedFile {
    std::string name; // archive entry name, backslash-separated
    std::vector<uint8_t> bytes;
};

// Bone names of the generated creatures.
namespace modelgen {
constexpr const char* kHips = "Bip01";
constexpr const char* kSpine = "spine";
constexpr const char* kChest = "chest";
constexpr const char* kNeck = "neck";
constexpr const char* kHead = "head";
constexpr const char* kLeftUpperArm = "l_upperarm";
constexpr const char* kLeftForearm = "l_forearm";
constexpr const char* kLeftHand = "l_hand";
constexpr const char* kRightUpperArm = "r_upperarm";
constexpr const char* kRightForearm = "r_forearm";
constexpr const char* kRightHand = "r_hand";
constexpr const char* kLeftThigh = "l_thigh";
constexpr const char* kLeftCalf = "l_calf";
constexpr const char* kLeftFoot = "l_foot";
constexpr const char* kRightThigh = "r_thigh";
constexpr const char* kRightCalf = "r_calf";
constexpr const char* kRightFoot = "r_foot";
constexpr const char* kWeaponI = "bronie_weapon_I";
constexpr const char* kWeaponII = "bronie_weapon_II";
constexpr const char* kTwoHanded = "bronie_two_handed";
constexpr const char* kHeadEffect = "fx_head";
constexpr const char* kJaw = "jaw";
constexpr const char* kTail1 = "tail1";
constexpr const char* kTail2 = "tail2";
constexpr const char* kFrontLeftUpper = "fl_upper";
constexpr const char* kFrontLeftLower = "fl_lower";
constexpr const char* kFrontRightUpper = "fr_upper";
constexpr const char* kFrontRightLower = "fr_lower";
constexpr const char* kBackLeftUpper = "bl_upper";
constexpr const char* kBackLeftLower = "bl_lower";
constexpr const char* kBackRightUpper = "br_upper";
constexpr const char* kBackRightLower = "br_lower";
constexpr const char* kMouthEffect = "fx_mouth";

// Body slots of the generated creatures' faces.
constexpr int kSlotHead = 0;
constexpr int kSlotTorso = 5;
constexpr int kSlotLeftArm = 6;
constexpr int kSlotRightArm = 7;
constexpr int kSlotLeftHand = 8;
constexpr int kSlotRightHand = 9;
constexpr int kSlotLeftLeg = 10;
constexpr int kSlotRightLeg = 11;
constexpr int kSlotLeftFoot = 12;
constexpr int kSlotRightFoot = 13;
constexpr int kSlotTail = 14;

// Frames are milliseconds.
constexpr int kFramesPerSecond = 1000;
constexpr int kKeyStep = 50;
} // namespace modelgen

struct SwordParams {
    std::string name = "sword";
    float bladeLength = 1.0f;
    float bladeWidth = 0.08f;
    uint32_t bladeColour = 0xFFB8C8D8; // ARGB
    uint32_t hiltColour = 0xFF6B4423;
    uint32_t tasselColour = 0xFFC02020;
};

// A heap of things on the ground (the marker model of the item piles): boxes of one texture, from the
// ground (y 0) up. A corpse's heap is lower, longer and darker.
struct PileParams {
    std::string name = "pile";
    float width = 0.7f;
    float height = 0.45f;
    uint32_t colour = 0xFFC89A48;
};

struct HumanoidParams {
    std::string name = "humanoid";
    float height = 1.8f;
    float shoulderWidth = 0.42f;
    float hipWidth = 0.22f;
    float limbThickness = 0.09f;
    uint32_t skinColour = 0xFFE0B090;
    uint32_t clothColour = 0xFF3050A0;
};

struct WolfParams {
    std::string name = "wolf";
    float bodyLength = 1.1f;
    float legLength = 0.55f;
    float thickness = 0.28f;
    uint32_t furColour = 0xFF7A6A58;
    uint32_t bellyColour = 0xFFC8B8A0;
};

// One animation of a generated creature: its id (DemoContent.h), file suffix and length.
struct GeneratedAnimation {
    int32_t id;
    const char* suffix;
    int milliseconds;
};
const std::vector<GeneratedAnimation>& humanoidAnimations();
const std::vector<GeneratedAnimation>& wolfAnimations();

MshFile swordMesh(const SwordParams& params);
std::vector<GeneratedFile> makeSword(const SwordParams& params = {});

// The other weapons of the demo's items, held as the sword is (the grip at the origin, the weapon along
// +y), each "models\<name>.msh" of boxes with its ".text" list and two textures ("<name>.tga" the steel
// or string, "<name>_grip.tga" the grip or wood): a dagger (a short blade, its edge as the first point
// list), a two-handed axe (a long haft, a head with its edge), a bow (limbs bent back from the grip, and
// its string) and an arrow.
MshFile daggerMesh();
MshFile axeMesh();
MshFile bowMesh();
MshFile arrowMesh();
std::vector<GeneratedFile> makeWeapons();

MshFile pileMesh(const PileParams& params);
std::vector<GeneratedFile> makePile(const PileParams& params = {});
// The corpse's heap: "corpse", low, long and dark.
PileParams corpsePileParams();

BnsFile humanoidSkeleton(const HumanoidParams& params);
MshFile humanoidMesh(const HumanoidParams& params);
BnsFile humanoidAnimation(const HumanoidParams& params, int32_t animationId);
// A body-part model of the humanoid: its boxes of the given body slots (each grown by `grow` on every
// side), skinned on the humanoid's skeleton, materials 0 and 1. The right upper arm reaches up to the
// chest's top edge, so that the arms' piece and the torso's share two seam points (slots 7 and 5).
MshFile humanoidPieceMesh(const HumanoidParams& params, const std::vector<int>& slots, float grow = 0.0f);
std::vector<GeneratedFile> makeHumanoid(const HumanoidParams& params = {});

BnsFile wolfSkeleton(const WolfParams& params);
MshFile wolfMesh(const WolfParams& params);
BnsFile wolfAnimation(const WolfParams& params, int32_t animationId);
std::vector<GeneratedFile> makeWolf(const WolfParams& params = {});

// The wolf of a creature type: 16 the wolf, 17 "wolfgrey" (longer, grey), 18 "wolfblack" (longer and
// taller, black).
WolfParams wolfVariantParams(int32_t type);
// The sword and the other weapons, the pile and the corpse, the humanoid and the three wolves (types 16
// to 18: "wolf", "wolfgrey", "wolfblack").
std::vector<GeneratedFile> makeModelSet();
// Writes each file under the directory, the entry's backslashes turned into sub-directories.
bool writeGeneratedFiles(const std::string& directory, const std::vector<GeneratedFile>& files);
