/*
 * Generates the demo models in memory from a few sizes and colours: meshes, skeletons, animations,
 * textures and their lists. A creature starts as a description of bones and boxes, from which its
 * skeleton, skinned mesh and animations are each derived; they fit together because a bone's place
 * in that description is its number in all of them. Weapons and piles are boxes without bones. The
 * make functions return named byte blocks with backslashes in the names, and the writing step at
 * the end turns those into files.
 */
#include "tools/models/ModelGen.h"

#include "models/MeshSideFiles.h"
#include "platform/d3dx/D3DXMath.h"
#include "tools/demogen/DemoImages.h"
#include "tools/gamedata/DemoContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

namespace {

using Vec = std::array<float, 3>;
constexpr float kPi = std::numbers::pi_v<float>;

// The bytes are the text alone, with no closing zero.
std::vector<uint8_t> textBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 64 x 64 picture of the colour with a soft diagonal weave, so that texturing shows.
std::vector<uint8_t> patternTga(uint32_t argb, int variation = 24) {
    DemoImage image;
    image.width = 64;
    image.height = 64;
    image.channels = 3;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Bands run along x + y, 8 pixels wide: sums 0 to 7 keep the colour, 8 to 15 are
            // darker by the variation, 16 to 23 keep it again.
            const int shade = ((x + y) / 8) % 2 == 0 ? 0 : -variation;
            // The low byte goes first, giving blue, green, red; the top byte is not used in this
            // three-channel picture. Clamping matters for dark colours: a channel of 10 less 24
            // becomes 0 and does not wrap round to 242.
            for (int shift : {0, 8, 16}) {
                const int c = static_cast<int>((argb >> shift) & 0xFF) + shade;
                image.pixels.push_back(static_cast<uint8_t>(std::max(0, std::min(255, c))));
            }
        }
    }
    return encodeTga(image);
}

// ---- creatures described by bones at absolute bind positions and boxes on bones ----

struct BoneDesc {
    // Names are held as pointers, so they must outlive the description; the descriptions here use
    // constants. A null parent marks the root.
    const char* name;
    const char* parent;
    Vec at;
    // The bone's turn in the bind pose.
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// The corners are in model space, like the bone positions, with lo the smaller on each axis.
struct BoxDesc {
    const char* bone;
    Vec lo;
    Vec hi;
    int16_t material;
    int slot;
};

// The order of the bones is their numbering: a bone's index here is its node in the skeleton and
// its skin group in a mesh. Descriptions that are to share a skeleton need the same bones in the
// same order.
struct CreatureDesc {
    std::vector<BoneDesc> bones;
    std::vector<BoxDesc> boxes;
};

// Compares the text and not the pointers. The result is -1 for an unknown name, but callers that
// use it as an index rely on the name being there.
int boneIndex(const CreatureDesc& desc, const char* name) {
    for (size_t i = 0; i < desc.bones.size(); ++i) {
        if (std::string(desc.bones[i].name) == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

BnsFile skeletonOf(const CreatureDesc& desc) {
    BnsFile bns;
    bns.records.push_back({0, "skeleton", 0, modelgen::kFramesPerSecond});
    for (const BoneDesc& b : desc.bones) {
        BnsNode node;
        node.name = b.name;
        node.parent = b.parent != nullptr ? boneIndex(desc, b.parent) : -1;
        // Positions are stored relative to the parent: at height 1.8 the hips lie at 0.954 and the
        // spine at 1.116, so the spine's node gets 0.162. Plain subtraction is enough only while a
        // bone with a turn of its own has no children, as is the case for the two weapon bones.
        const Vec parentAt =
            node.parent >= 0 ? desc.bones[static_cast<size_t>(node.parent)].at : Vec{0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            node.bindPosition[i] = b.at[static_cast<size_t>(i)] - parentAt[static_cast<size_t>(i)];
        }
        node.bindRotation[0] = b.rotation.x;
        node.bindRotation[1] = b.rotation.y;
        node.bindRotation[2] = b.rotation.z;
        node.bindRotation[3] = b.rotation.w;
        bns.nodes.push_back(node);
    }
    // Called once all nodes are in place, since it works on the file as a whole.
    completeBnsFile(bns);
    return bns;
}

float distance(const Vec& a, const Vec& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The box's vertices hang on its bone; those in the half nearer the bone's joint share their weight with
// the parent bone, so that the joints bend smoothly.
void addCreatureBox(MshPart& part, const CreatureDesc& desc, const BoxDesc& box) {
    // The box must name a bone of the description, and the part must already have one skin group
    // for each bone; neither is checked.
    const int bone = boneIndex(desc, box.bone);
    const int first = appendMshBox(part, box.lo, box.hi, box.material, box.slot);
    const int parent = desc.bones[static_cast<size_t>(bone)].parent != nullptr
                           ? boneIndex(desc, desc.bones[static_cast<size_t>(bone)].parent)
                           : -1;
    const Vec joint = desc.bones[static_cast<size_t>(bone)].at;
    const Vec centre = {(box.lo[0] + box.hi[0]) / 2, (box.lo[1] + box.hi[1]) / 2,
                        (box.lo[2] + box.hi[2]) / 2};
    // A box adds eight vertices in a row, starting at first.
    for (int v = first; v < first + 8; ++v) {
        const Vec& p = part.positions[static_cast<size_t>(v)];
        // A corner counts as near when it is closer to the joint than to the box's middle. A
        // thigh's joint lies in its top face, so the top four corners are shared with the hips and
        // the bottom four follow the thigh alone. Either way a vertex's weights add up to 1.
        const bool nearJoint = distance(p, joint) < distance(p, centre);
        if (parent >= 0 && nearJoint) {
            part.skinGroups[static_cast<size_t>(bone)].push_back({v, 0.5f});
            part.skinGroups[static_cast<size_t>(parent)].push_back({v, 0.5f});
        } else {
            part.skinGroups[static_cast<size_t>(bone)].push_back({v, 1.0f});
        }
    }
}

MshPart bodyOf(const CreatureDesc& desc, const char* name) {
    MshPart part;
    part.name = name;
    part.colours = {{1, 1, 1}};
    // Sized before any box is added, because groups are found by bone index. A bone without boxes
    // keeps an empty group.
    part.skinGroups.resize(desc.bones.size());
    for (const BoxDesc& box : desc.boxes) {
        addCreatureBox(part, desc, box);
    }
    return part;
}

// A small double-sided quad hanging from a bone.
MshPart flapOf(const CreatureDesc& desc, const char* name, const char* bone, Vec corner, Vec across,
               Vec down) {
    MshPart part;
    part.name = name;
    part.colours = {{1, 1, 1}};
    part.skinGroups.resize(desc.bones.size());
    for (int i = 0; i < 4; ++i) {
        Vec p = corner;
        for (int a = 0; a < 3; ++a) {
            // The two low bits of i pick the corner: 0 is the corner itself, 1 adds across, 2 adds
            // down, 3 adds both. The texture coordinates below follow the same order, so the
            // picture stands upright on the quad.
            p[static_cast<size_t>(a)] += ((i & 1) != 0 ? across[static_cast<size_t>(a)] : 0.0f) +
                                         ((i & 2) != 0 ? down[static_cast<size_t>(a)] : 0.0f);
        }
        part.positions.push_back(p);
        part.skinGroups[static_cast<size_t>(boneIndex(desc, bone))].push_back({i, 1.0f});
    }
    part.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    part.normals = {{0, 0, -1}};
    for (const std::array<int16_t, 3> tri :
         {std::array<int16_t, 3>{0, 1, 2}, std::array<int16_t, 3>{1, 3, 2}}) {
        MshFace face;
        face.vertex = tri;
        // Corners and texture coordinates are numbered alike, so one index triple serves both.
        face.texCoord = tri;
        face.material = 1;
        part.faces.push_back(face);
    }
    return part;
}

// Builds the unit quaternion for a turn about x, y or z (axis 0, 1, 2), which takes half the
// angle: a quarter turn about y is (0, 0.707, 0, 0.707). Angle 0 gives the identity for any axis.
D3DXQUATERNION turn(int axis, float angle) {
    const float s = std::sin(angle / 2);
    return D3DXQUATERNION(axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f,
                          std::cos(angle / 2));
}

// One rotation of a bone at a moment of an animation: the axis and angle.
struct Swing {
    // The defaults mean no turn, so a swing function returns an empty Swing for a bone that keeps
    // its bind pose.
    int axis = 0;
    float angle = 0.0f;
};
using SwingFunction = Swing (*)(const std::string& bone, int32_t animation, float t);

BnsFile animationOf(const CreatureDesc& desc, int32_t id, int milliseconds, const char* name,
                    SwingFunction swing, float drop) {
    // Starting from the skeleton gives the animation the same nodes in the same order; only the
    // record and the keys are its own.
    BnsFile bns = skeletonOf(desc);
    // Keys run from frame 0 up to and including the last, so the count is one more than the
    // length: 2000 milliseconds make 2001 frames.
    bns.records = {{0, name, milliseconds + 1, modelgen::kFramesPerSecond}};
    for (size_t b = 0; b < bns.nodes.size(); ++b) {
        BnsNode& node = bns.nodes[b];
        // The loop ends at the break below. Because the frame is capped at the length, the last
        // key falls on the last frame even when the length is no multiple of the step: a step of
        // 300 over 1000 would give 0, 300, 600, 900, 1000.
        for (int f = 0;; f += modelgen::kKeyStep) {
            const int frame = std::min(f, milliseconds);
            // The length must be above zero for this division, and small enough for the 16-bit
            // frame numbers in the keys.
            const float t = static_cast<float>(frame) / static_cast<float>(milliseconds);
            const Swing s = swing(node.name, id, t);
            D3DXQUATERNION q;
            const D3DXQUATERNION bind(node.bindRotation[0], node.bindRotation[1], node.bindRotation[2],
                                      node.bindRotation[3]);
            const D3DXQUATERNION r = turn(s.axis, s.angle);
            // D3DX applies the first factor first, so the swing turns about the bone's own axes
            // and the bind turn follows. For a bone with no bind turn this is just the swing.
            D3DXQuaternionMultiply(&q, &r, &bind);
            node.rotationKeys.push_back({static_cast<int16_t>(frame), q.x, q.y, q.z, q.w});
            // Only the root gets position keys, since moving it carries the whole creature. In the
            // death animation it sinks evenly by drop: a humanoid's hips go from 0.53 to 0.13 of
            // its height. In the others it stays at its bind position.
            if (b == 0) {
                const float lower = id == demo::kAnimDie ? drop * t : 0.0f;
                node.positionKeys.push_back({static_cast<int16_t>(frame), node.bindPosition[0],
                                             node.bindPosition[1] - lower, node.bindPosition[2]});
            }
            if (frame == milliseconds) {
                break;
            }
        }
    }
    return bns;
}

std::vector<uint8_t> bnsBytes(const BnsFile& bns) {
    return encodeBnsFile(bns);
}

// The injury pictures of a creature: a darker and a redder shade of its skin at levels 0 to 2 of type 0.
void addInjuries(std::vector<GeneratedFile>& files, const std::string& name, uint32_t colour,
                 const std::vector<int>& slots) {
    InjuryNames injuries;
    for (int level = 0; level < 3; ++level) {
        const std::string texture = name + "_wound" + std::to_string(level) + ".tga";
        // Each level adds 40 more, up to the limit of 255: a red of 192 becomes 232, then 255 and
        // 255. Green and blue are halved at every level.
        const uint32_t red = std::min<uint32_t>(255, ((colour >> 16) & 0xFF) + 40 * (level + 1));
        files.push_back(
            {"Textures\\" + texture, patternTga(0xFF000000 | red << 16 | (colour & 0x00FFFF) / 2)});
        for (int slot : slots) {
            // The indices are slot, injury type and level. All slots share the same three
            // pictures.
            injuries[static_cast<size_t>(slot)][0][static_cast<size_t>(level)] = texture;
        }
    }
    uint32_t mask = 0;
    for (int slot : slots) {
        // One bit for each slot that has pictures: slots 0 and 2 give a mask of 5.
        mask |= 1u << slot;
    }
    files.push_back({"models\\" + name + ".inj", textBytes(formatInjuryFile(injuries, mask))});
}

// ---- the humanoid ----

// The turn of a hand's weapon bone. A held weapon lies along its bone's +y with its edge along the
// bone's x: turned so, it points forward (+z) out of the fist with its edge upright. Unturned it ran up
// inside the arm, where a dagger was hidden whole.
D3DXQUATERNION heldForward() {
    D3DXQUATERNION rotation;
    const D3DXQUATERNION edgeUp = turn(1, kPi / 2);
    const D3DXQUATERNION forward = turn(0, kPi / 2);
    // The order of the factors matters. The turn about y comes first and takes x to -z, leaving y
    // alone; the turn about x then takes y to +z and -z to +y. The other way round the weapon
    // would point sideways along +x.
    D3DXQuaternionMultiply(&rotation, &edgeUp, &forward);
    return rotation;
}

CreatureDesc humanoidDesc(const HumanoidParams& p) {
    using namespace modelgen;
    const float h = p.height;
    // Widths and thickness are halved because the figure is laid out on both sides of x = 0.
    // Heights are shares of the full height, so a taller figure keeps its proportions.
    const float s = p.shoulderWidth / 2;
    const float w = p.hipWidth / 2;
    const float t = p.limbThickness / 2;
    CreatureDesc d;
    // The hips must stay first: animationOf moves bone 0 as the root. The weapon and effect bones
    // at the end carry no boxes and serve as places to attach things.
    d.bones = {{kHips, nullptr, {0, 0.53f * h, 0}},
               {kSpine, kHips, {0, 0.62f * h, 0}},
               {kChest, kSpine, {0, 0.72f * h, 0}},
               {kNeck, kChest, {0, 0.82f * h, 0}},
               {kHead, kNeck, {0, 0.87f * h, 0}},
               {kLeftUpperArm, kChest, {s, 0.80f * h, 0}},
               {kLeftForearm, kLeftUpperArm, {s, 0.63f * h, 0}},
               {kLeftHand, kLeftForearm, {s, 0.48f * h, 0}},
               {kRightUpperArm, kChest, {-s, 0.80f * h, 0}},
               {kRightForearm, kRightUpperArm, {-s, 0.63f * h, 0}},
               {kRightHand, kRightForearm, {-s, 0.48f * h, 0}},
               {kLeftThigh, kHips, {w, 0.50f * h, 0}},
               {kLeftCalf, kLeftThigh, {w, 0.28f * h, 0}},
               {kLeftFoot, kLeftCalf, {w, 0.05f * h, 0}},
               {kRightThigh, kHips, {-w, 0.50f * h, 0}},
               {kRightCalf, kRightThigh, {-w, 0.28f * h, 0}},
               {kRightFoot, kRightCalf, {-w, 0.05f * h, 0}},
               {kWeaponI, kRightHand, {-s, 0.43f * h, 0}, heldForward()},
               {kWeaponII, kLeftHand, {s, 0.43f * h, 0}, heldForward()},
               {kTwoHanded, kRightHand, {-s, 0.44f * h, 0.02f * h}},
               {kHeadEffect, kHead, {0, 0.97f * h, 0}}};
    // The trunk ends where the arms begin: with a shoulder width of 0.5 and limbs 0.12 thick it
    // reaches 0.19 to each side, and the arm spans 0.19 to 0.31.
    const float torso = p.shoulderWidth / 2 - t;
    // The chest has to remain the third box, as humanoidPieceMesh takes its measures by index.
    d.boxes = {{kHips, {-w - t, 0.50f * h, -0.6f * t * 2}, {w + t, 0.62f * h, 0.6f * t * 2}, 1, kSlotTorso},
               {kSpine, {-torso, 0.62f * h, -1.2f * t}, {torso, 0.72f * h, 1.2f * t}, 1, kSlotTorso},
               {kChest, {-torso, 0.72f * h, -1.3f * t}, {torso, 0.82f * h, 1.3f * t}, 1, kSlotTorso},
               {kNeck, {-0.6f * t, 0.82f * h, -0.6f * t}, {0.6f * t, 0.87f * h, 0.6f * t}, 0, kSlotHead},
               {kHead, {-0.055f * h, 0.87f * h, -0.06f * h}, {0.055f * h, h, 0.06f * h}, 0, kSlotHead}};
    // Limbs differ only in side, height range, material and slot, so they are listed that way and
    // given a square section below. Each range ends where the next bone's begins, which leaves no
    // gap at the elbow or knee.
    const struct {
        const char* bone;
        float x;
        float top;
        float bottom;
        int16_t material;
        int slot;
    } limbs[] = {{kLeftUpperArm, s, 0.80f, 0.63f, 1, kSlotLeftArm},
                 {kLeftForearm, s, 0.63f, 0.48f, 1, kSlotLeftArm},
                 {kLeftHand, s, 0.48f, 0.41f, 0, kSlotLeftHand},
                 {kRightUpperArm, -s, 0.80f, 0.63f, 1, kSlotRightArm},
                 {kRightForearm, -s, 0.63f, 0.48f, 1, kSlotRightArm},
                 {kRightHand, -s, 0.48f, 0.41f, 0, kSlotRightHand},
                 {kLeftThigh, w, 0.50f, 0.28f, 1, kSlotLeftLeg},
                 {kLeftCalf, w, 0.28f, 0.05f, 1, kSlotLeftLeg},
                 {kRightThigh, -w, 0.50f, 0.28f, 1, kSlotRightLeg},
                 {kRightCalf, -w, 0.28f, 0.05f, 1, kSlotRightLeg}};
    for (const auto& l : limbs) {
        d.boxes.push_back({l.bone, {l.x - t, l.bottom * h, -t}, {l.x + t, l.top * h, t}, l.material, l.slot});
    }
    // Feet reach three half-thicknesses towards +z and only one back, as the figure faces +z.
    d.boxes.push_back({kLeftFoot, {w - t, 0, -t}, {w + t, 0.05f * h, 3 * t}, 1, kSlotLeftFoot});
    d.boxes.push_back({kRightFoot, {-w - t, 0, -t}, {-w + t, 0.05f * h, 3 * t}, 1, kSlotRightFoot});
    return d;
}

Swing humanoidSwing(const std::string& bone, int32_t animation, float t) {
    using namespace modelgen;
    // One full cycle over the animation, so its sines end where they began and a repeated walk,
    // run or idle joins without a jump.
    const float phase = 2 * kPi * t;
    // Told by the first letter of the bone's name. For bones of the trunk the side has no meaning,
    // and it is used for limbs only.
    const bool left = bone[0] == 'l';
    const float side = left ? 1.0f : -1.0f;
    const bool thigh = bone == kLeftThigh || bone == kRightThigh;
    const bool calf = bone == kLeftCalf || bone == kRightCalf;
    const bool upperArm = bone == kLeftUpperArm || bone == kRightUpperArm;
    switch (animation) {
    case demo::kAnimWalk:
    case demo::kAnimRun: {
        const float amplitude = animation == demo::kAnimRun ? 0.9f : 0.5f;
        if (thigh) {
            // The legs swing against each other, and each arm against the leg of its own side. A
            // quarter into the walk the left thigh is at +0.5 and the right at -0.5 radians, the
            // left upper arm at -0.4 and the right at +0.4.
            return {0, side * amplitude * std::sin(phase)};
        }
        if (calf) {
            // This term stays between 0 and 1, so a knee bends one way only, up to 0.4 radians in
            // the walk. The extra half cycle for the right leg makes the knees take turns.
            return {0, amplitude * 0.8f * (1 - std::cos(phase + (left ? 0 : kPi))) / 2};
        }
        if (upperArm) {
            return {0, -side * amplitude * 0.8f * std::sin(phase)};
        }
        if (bone == kChest && animation == demo::kAnimRun) {
            return {0, 0.2f};
        }
        return {};
    }
    case demo::kAnimAttack:
        if (bone == kRightUpperArm) {
            // Half a sine wave: the arm starts and ends in its bind pose and is furthest out, at
            // -2.2 radians, in the middle of the attack.
            return {0, -2.2f * std::sin(kPi * t)};
        }
        if (bone == kChest) {
            return {1, 0.4f * std::sin(kPi * t)};
        }
        return {};
    case demo::kAnimDie:
        // Only the root turns, through a quarter turn, and the other bones are carried along. The
        // angle grows with t and does not return, so the body stays down on the last frame.
        return bone == kHips ? Swing{0, -0.5f * kPi * t} : Swing{};
    default: // idle: breathing and a slow look around
        if (bone == kSpine) {
            return {0, 0.03f * std::sin(phase)};
        }
        return bone == kHead ? Swing{1, 0.15f * std::sin(phase)} : Swing{};
    }
}

// ---- the wolf ----

CreatureDesc wolfDesc(const WolfParams& p) {
    using namespace modelgen;
    const float b = p.bodyLength;
    const float l = p.legLength;
    const float t = p.thickness / 2;
    // The distance of the legs from the middle is fixed and does not grow with the wolf's other
    // measures.
    const float x = 0.12f;
    CreatureDesc d;
    // The body lies along z with the head towards +z, and heights build on the leg length so that
    // the paws stand on y = 0. As with the humanoid, the root has to come first.
    d.bones = {{kHips, nullptr, {0, l + t, -0.4f * b}},
               {kSpine, kHips, {0, l + t, -0.1f * b}},
               {kChest, kSpine, {0, l + t, 0.25f * b}},
               {kNeck, kChest, {0, l + 1.3f * t, 0.45f * b}},
               {kHead, kNeck, {0, l + 1.8f * t, 0.55f * b}},
               {kJaw, kHead, {0, l + 1.5f * t, 0.62f * b}},
               {kMouthEffect, kJaw, {0, l + 1.5f * t, 0.8f * b}},
               {kTail1, kHips, {0, l + 1.2f * t, -0.5f * b}},
               {kTail2, kTail1, {0, l + 0.9f * t, -0.75f * b}},
               {kFrontLeftUpper, kChest, {x, l, 0.25f * b}},
               {kFrontLeftLower, kFrontLeftUpper, {x, l / 2, 0.25f * b}},
               {kFrontRightUpper, kChest, {-x, l, 0.25f * b}},
               {kFrontRightLower, kFrontRightUpper, {-x, l / 2, 0.25f * b}},
               {kBackLeftUpper, kHips, {x, l, -0.4f * b}},
               {kBackLeftLower, kBackLeftUpper, {x, l / 2, -0.4f * b}},
               {kBackRightUpper, kHips, {-x, l, -0.4f * b}},
               {kBackRightLower, kBackRightUpper, {-x, l / 2, -0.4f * b}}};
    d.boxes = {
        {kHips, {-t, l, -0.5f * b}, {t, l + 2 * t, -0.1f * b}, 0, kSlotTorso},
        {kSpine, {-t, l, -0.1f * b}, {t, l + 2 * t, 0.25f * b}, 0, kSlotTorso},
        {kChest, {-1.1f * t, l - 0.1f * t, 0.25f * b}, {1.1f * t, l + 2.1f * t, 0.45f * b}, 0, kSlotTorso},
        {kNeck, {-0.6f * t, l + t, 0.45f * b}, {0.6f * t, l + 2 * t, 0.55f * b}, 0, kSlotHead},
        {kHead, {-0.7f * t, l + 1.5f * t, 0.55f * b}, {0.7f * t, l + 2.4f * t, 0.8f * b}, 0, kSlotHead},
        {kJaw, {-0.5f * t, l + 1.2f * t, 0.6f * b}, {0.5f * t, l + 1.5f * t, 0.78f * b}, 1, kSlotHead},
        {kTail1, {-0.3f * t, l + t, -0.75f * b}, {0.3f * t, l + 1.4f * t, -0.5f * b}, 0, kSlotTail},
        {kTail2,
         {-0.25f * t, l + 0.7f * t, -0.95f * b},
         {0.25f * t, l + 1.1f * t, -0.75f * b},
         0,
         kSlotTail}};
    // A leg is an upper and a lower half meeting at half the leg length, where the lower bone has
    // its joint. Front legs take the arm slots and back legs the leg slots, so both kinds of
    // creature use the same slot numbers.
    const struct {
        const char* upper;
        const char* lower;
        float x;
        float z;
        int slot;
    } legs[] = {{kFrontLeftUpper, kFrontLeftLower, x, 0.25f * b, kSlotLeftArm},
                {kFrontRightUpper, kFrontRightLower, -x, 0.25f * b, kSlotRightArm},
                {kBackLeftUpper, kBackLeftLower, x, -0.4f * b, kSlotLeftLeg},
                {kBackRightUpper, kBackRightLower, -x, -0.4f * b, kSlotRightLeg}};
    const float r = 0.05f;
    for (const auto& leg : legs) {
        d.boxes.push_back({leg.upper, {leg.x - r, l / 2, leg.z - r}, {leg.x + r, l, leg.z + r}, 0, leg.slot});
        // Deeper towards +z than the upper half, which gives the leg a paw.
        d.boxes.push_back(
            {leg.lower, {leg.x - r, 0, leg.z - r}, {leg.x + r, l / 2, leg.z + 1.5f * r}, 1, leg.slot});
    }
    return d;
}

Swing wolfSwing(const std::string& bone, int32_t animation, float t) {
    using namespace modelgen;
    const float phase = 2 * kPi * t;
    const bool front = bone[0] == 'f';
    // The word is looked for from the fourth character on, after the letters for the leg. The size
    // test must come first, because compare throws when its start lies beyond the end of the name.
    const bool upper = bone.size() > 3 && bone.compare(3, 5, "upper") == 0;
    const bool leftSide = bone.size() > 1 && bone[1] == 'l';
    switch (animation) {
    case demo::kAnimWalk:
    case demo::kAnimRun: {
        const float amplitude = animation == demo::kAnimRun ? 0.8f : 0.45f;
        if (upper) {
            // Puts the four legs a quarter cycle apart: front left 0, front right a quarter, back
            // left a half, back right three quarters.
            const float offset = (front ? 0.0f : kPi) + (leftSide ? 0.0f : kPi / 2);
            return {0, amplitude * std::sin(phase + offset)};
        }
        if (bone == kTail1) {
            // Twice the leg rhythm; a whole multiple is needed for the end to meet the start.
            return {1, 0.3f * std::sin(2 * phase)};
        }
        return {};
    }
    case demo::kAnimAttack:
        if (bone == kJaw) {
            return {0, 0.5f * std::sin(kPi * t)};
        }
        return bone == kNeck ? Swing{0, 0.3f * std::sin(kPi * t)} : Swing{};
    case demo::kAnimDie:
        // A turn about z, the body's long axis, so the wolf rolls onto its side where the humanoid
        // tips over lengthwise.
        return bone == kHips ? Swing{2, 0.5f * kPi * t} : Swing{};
    default:
        return bone == kTail1 ? Swing{1, 0.2f * std::sin(phase)} : Swing{};
    }
}

void addCreatureFiles(std::vector<GeneratedFile>& files, const std::string& name, const BnsFile& skeleton,
                      const MshFile& mesh, const std::vector<GeneratedAnimation>& animations,
                      BnsFile (*animation)(int32_t id)) {
    files.push_back({"models\\" + name + ".msh", encodeMshFile(mesh)});
    files.push_back({"models\\" + name + ".bns", bnsBytes(skeleton)});
    for (const GeneratedAnimation& a : animations) {
        // The name is built from creature and suffix, as in "models\wolfgrey_bite.bns". The
        // callback takes an id alone, so the creature's parameters have to reach it another way;
        // see the static copies in makeHumanoid and makeWolf.
        files.push_back({"models\\" + name + "_" + a.suffix + ".bns", bnsBytes(animation(a.id))});
    }
}

// A weapon's two materials: 0 the steel (its first texture), 1 the grip (its second).
std::vector<MshMaterial> steelAndGrip() {
    MshMaterial steel;
    // The number is what a face's material refers to, and the first texture is a place in the
    // mesh's texture list. Meshes using this pair must therefore list the steel picture first and
    // the grip second.
    steel.number = 0;
    steel.firstTexture = 0;
    MshMaterial grip;
    grip.number = 1;
    grip.firstTexture = 1;
    return {steel, grip};
}

} // namespace

// Ties each animation id to its file suffix and length. The file names and the keys are both made
// from this list, so a new entry yields a new file, but it moves like the idle one until
// humanoidSwing has a case for it. The list is built once and lives as long as the program.
const std::vector<GeneratedAnimation>& humanoidAnimations() {
    static const std::vector<GeneratedAnimation> list = {{demo::kAnimIdle, "idle", 2000},
                                                         {demo::kAnimWalk, "walk", 1000},
                                                         {demo::kAnimRun, "run", 600},
                                                         {demo::kAnimAttack, "attack", 800},
                                                         {demo::kAnimDie, "death", 1200}};
    return list;
}

// Works as the humanoid's list does, with its own lengths and with "bite" as the suffix of the
// attack.
const std::vector<GeneratedAnimation>& wolfAnimations() {
    static const std::vector<GeneratedAnimation> list = {{demo::kAnimIdle, "idle", 2000},
                                                         {demo::kAnimWalk, "walk", 1000},
                                                         {demo::kAnimRun, "run", 500},
                                                         {demo::kAnimAttack, "bite", 600},
                                                         {demo::kAnimDie, "death", 1000}};
    return list;
}

// ---- the sword ----

MshFile swordMesh(const SwordParams& p) {
    MshPart hilt;
    hilt.name = "hilt";
    hilt.colours = {{1, 1, 1}};
    // The sword stands on y = 0 and runs up +y: grip to 0.15, guard to 0.19, then the blade. Slot
    // -1 is used for all boxes that belong to no body slot.
    appendMshBox(hilt, {-0.02f, 0.0f, -0.02f}, {0.02f, 0.15f, 0.02f}, 1, -1);
    appendMshBox(hilt, {-0.15f, 0.15f, -0.025f}, {0.15f, 0.19f, 0.025f}, 1, -1);
    MshPart blade;
    blade.name = "blade";
    blade.colours = {{1, 1, 1}};
    appendMshBox(blade, {-p.bladeWidth / 2, 0.19f, -0.01f}, {p.bladeWidth / 2, 0.19f + p.bladeLength, 0.01f},
                 0, -1);
    // The tassel hangs in front of the blade's root; its triangles face away from a viewer on the -z
    // side (only a draw without culling shows them), its normal toward him.
    MshPart tassel;
    tassel.name = "!tassel";
    tassel.colours = {{1, 1, 1}};
    tassel.positions = {
        {-0.03f, 0.30f, -0.04f}, {0.03f, 0.30f, -0.04f}, {-0.03f, 0.05f, -0.04f}, {0.03f, 0.05f, -0.04f}};
    tassel.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    tassel.normals = {{0, 0, -1}};
    for (const std::array<int16_t, 3> tri :
         {std::array<int16_t, 3>{0, 2, 1}, std::array<int16_t, 3>{1, 2, 3}}) {
        MshFace face;
        face.vertex = tri;
        face.texCoord = tri;
        face.material = 1;
        tassel.faces.push_back(face);
    }
    MshFile file;
    file.parts = {hilt, blade, tassel};
    file.materials = steelAndGrip();
    file.textures = {{p.name + ".tga", 0}, {p.name + "_hilt.tga", 1}};
    MshPointList edge;
    edge.name = "blade";
    edge.kind = 2;
    // From the guard to the tip along the blade's middle: a blade 0.8 long gives y 0.19 and 0.99.
    // The start must follow the guard's height if that changes.
    edge.points = {{0.0f, 0.19f, 0.0f}, {0.0f, 0.19f + p.bladeLength, 0.0f}};
    file.pointLists = {edge};
    return file;
}

std::vector<GeneratedFile> makeSword(const SwordParams& p) {
    std::vector<GeneratedFile> files;
    files.push_back({"models\\" + p.name + ".msh", encodeMshFile(swordMesh(p))});
    // Names the pictures in the same order as the mesh's texture list, steel first.
    files.push_back({"models\\" + p.name + ".text",
                     textBytes(formatTextureList({p.name + ".tga", p.name + "_hilt.tga"}))});
    files.push_back({"Textures\\" + p.name + ".tga", patternTga(p.bladeColour, 12)});
    files.push_back({"Textures\\" + p.name + "_hilt.tga", patternTga(p.hiltColour)});
    return files;
}

// ---- the other weapons ----

namespace {

// One box of a weapon: its part, corners and material (0 the steel or string, 1 the grip or wood).
struct WeaponBox {
    // Boxes with the same part name are joined into one part of the mesh, even when they do not
    // stand next to each other in the list.
    const char* part;
    Vec lo;
    Vec hi;
    int16_t material;
};

// A weapon of boxes, its parts in the order they first appear, its two textures "<name>.tga" and
// "<name>_grip.tga", and the edge (kind 2, as the sword's blade) as its point list when it has one.
MshFile weaponMesh(const std::string& name, const std::vector<WeaponBox>& boxes,
                   const std::vector<Vec>& edge) {
    MshFile file;
    for (const WeaponBox& box : boxes) {
        auto part = std::find_if(file.parts.begin(), file.parts.end(),
                                 [&](const MshPart& p) { return p.name == box.part; });
        if (part == file.parts.end()) {
            // The iterator is taken from insert because adding to the vector can move its
            // elements, which makes the one from the search invalid.
            part = file.parts.insert(file.parts.end(), MshPart{});
            part->name = box.part;
            part->colours = {{1, 1, 1}};
        }
        appendMshBox(*part, box.lo, box.hi, box.material, -1);
    }
    file.materials = steelAndGrip();
    file.textures = {{name + ".tga", 0}, {name + "_grip.tga", 1}};
    // Without an edge no list is added at all; the bow and the arrow are made that way.
    if (!edge.empty()) {
        MshPointList points;
        points.name = "edge";
        points.kind = 2;
        points.points = edge;
        file.pointLists = {points};
    }
    return file;
}

// The name must be the one the mesh was built with, since the mesh refers to its pictures by that
// name.
std::vector<GeneratedFile> weaponFiles(const std::string& name, const MshFile& mesh, uint32_t steelColour,
                                       uint32_t gripColour) {
    return {{"models\\" + name + ".msh", encodeMshFile(mesh)},
            {"models\\" + name + ".text", textBytes(formatTextureList({name + ".tga", name + "_grip.tga"}))},
            {"Textures\\" + name + ".tga", patternTga(steelColour, 12)},
            {"Textures\\" + name + "_grip.tga", patternTga(gripColour)}};
}

// A bow's limb from the grip's end at y0 out to the tip at y1, in steps that bend back (towards -z) by
// the square of the way out, each thinner than the one before.
void appendLimb(std::vector<WeaponBox>& boxes, float y0, float y1, float bend) {
    constexpr int kSteps = 4;
    for (int i = 0; i < kSteps; ++i) {
        const float a = static_cast<float>(i) / kSteps;
        const float b = static_cast<float>(i + 1) / kSteps;
        const float lo = y0 + (y1 - y0) * a;
        const float hi = y0 + (y1 - y0) * b;
        // For the upper limb, from 0.09 to 0.7 with a bend of 0.16, each step is 0.1525 long; z
        // goes from -0.01 at the first step to the full -0.16 at the last, and the half-thickness
        // from 0.018 down to 0.009.
        const float z = -bend * b * b;
        const float half = 0.018f - 0.003f * static_cast<float>(i);
        // The lower limb runs towards negative y, where lo is the larger value; taking minimum and
        // maximum keeps the box's corners in order for both limbs.
        boxes.push_back(
            {"limbs", {-half, std::min(lo, hi), z - half}, {half, std::max(lo, hi), z + half}, 1});
    }
}

} // namespace

MshFile daggerMesh() {
    return weaponMesh("dagger",
                      {{"hilt", {-0.015f, 0.0f, -0.015f}, {0.015f, 0.11f, 0.015f}, 1},
                       {"hilt", {-0.06f, 0.11f, -0.02f}, {0.06f, 0.14f, 0.02f}, 1},
                       {"blade", {-0.025f, 0.14f, -0.008f}, {0.025f, 0.46f, 0.008f}, 0}},
                      {{0.0f, 0.14f, 0.0f}, {0.0f, 0.46f, 0.0f}});
}

MshFile axeMesh() {
    // The head's two boxes start at the haft's faces, x = 0.025 and x = -0.025. The edge lies on
    // the outer side at x = 0.3 and not on the weapon's middle line.
    return weaponMesh("axe",
                      {{"haft", {-0.025f, -0.15f, -0.025f}, {0.025f, 1.05f, 0.025f}, 1},
                       {"head", {0.025f, 0.75f, -0.012f}, {0.3f, 1.0f, 0.012f}, 0},
                       {"head", {-0.12f, 0.84f, -0.02f}, {-0.025f, 0.92f, 0.02f}, 0}},
                      {{0.3f, 0.75f, 0.0f}, {0.3f, 1.0f, 0.0f}});
}

MshFile bowMesh() {
    constexpr float kTip = 0.7f;
    constexpr float kBend = 0.16f;
    std::vector<WeaponBox> boxes = {{"grip", {-0.022f, -0.09f, -0.022f}, {0.022f, 0.09f, 0.022f}, 1}};
    appendLimb(boxes, 0.09f, kTip, kBend);
    appendLimb(boxes, -0.09f, -kTip, kBend);
    // Strung at the full bend, where the last step of each limb lies, so it meets both tips.
    boxes.push_back({"string", {-0.003f, -kTip, -kBend - 0.003f}, {0.003f, kTip, -kBend + 0.003f}, 0});
    return weaponMesh("bow", boxes, {});
}

MshFile arrowMesh() {
    return weaponMesh("arrow",
                      {{"shaft", {-0.008f, 0.0f, -0.008f}, {0.008f, 0.72f, 0.008f}, 1},
                       {"head", {-0.022f, 0.72f, -0.004f}, {0.022f, 0.8f, 0.004f}, 0},
                       {"fletching", {-0.03f, 0.02f, -0.002f}, {0.03f, 0.14f, 0.002f}, 0}},
                      {});
}

std::vector<GeneratedFile> makeWeapons() {
    std::vector<GeneratedFile> files = weaponFiles("dagger", daggerMesh(), 0xFFC0C8D0, 0xFF3A2A1A);
    for (auto&& more : {weaponFiles("axe", axeMesh(), 0xFF9098A0, 0xFF7A5230),
                        weaponFiles("bow", bowMesh(), 0xFFE8E0C8, 0xFF8A5A2A),
                        weaponFiles("arrow", arrowMesh(), 0xFFD8D8D8, 0xFFB08850)}) {
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

MshFile pileMesh(const PileParams& p) {
    const float w = p.width / 2;
    const float h = p.height;
    MshPart heap;
    heap.name = "heap";
    heap.colours = {{1, 1, 1}};
    // A wide low base, a box leaning on it and a small one on top.
    appendMshBox(heap, {-w, 0.0f, -0.6f * w}, {w, 0.45f * h, 0.6f * w}, 0, -1);
    // Both upper boxes rest on the base's top and overlap in x from 0 to 0.2 of the half-width.
    // With a height of 0.35 the base ends at 0.1575, this box at 0.28 and the last at 0.35.
    appendMshBox(heap, {-0.7f * w, 0.45f * h, -0.45f * w}, {0.2f * w, 0.8f * h, 0.4f * w}, 0, -1);
    appendMshBox(heap, {0.0f, 0.45f * h, -0.3f * w}, {0.6f * w, h, 0.25f * w}, 0, -1);
    MshFile file;
    file.parts = {heap};
    MshMaterial material;
    material.number = 0;
    material.firstTexture = 0;
    file.materials = {material};
    file.textures = {{p.name + ".tga", 0}};
    return file;
}

std::vector<GeneratedFile> makePile(const PileParams& p) {
    return {{"models\\" + p.name + ".msh", encodeMshFile(pileMesh(p))},
            {"models\\" + p.name + ".text", textBytes(formatTextureList({p.name + ".tga"}))},
            {"Textures\\" + p.name + ".tga", patternTga(p.colour, 40)}};
}

PileParams corpsePileParams() {
    PileParams corpse;
    corpse.name = "corpse";
    corpse.width = 1.2f;
    corpse.height = 0.35f;
    corpse.colour = 0xFF5A2A24;
    return corpse;
}

// ---- creatures ----

BnsFile humanoidSkeleton(const HumanoidParams& p) {
    return skeletonOf(humanoidDesc(p));
}

MshFile humanoidMesh(const HumanoidParams& p) {
    using namespace modelgen;
    const CreatureDesc d = humanoidDesc(p);
    const float h = p.height;
    // The cloak's width is given for a figure 1.8 high and scales with it: 0.24 at that height,
    // 0.12 at half of it. It is tied to the chest bone and runs from 0.8 down to 0.5 of the
    // height.
    MshFile file =
        makeMshModel({bodyOf(d, "body"), flapOf(d, "!cloak", kChest, {-0.12f * h / 1.8f, 0.8f * h, 0.09f},
                                                {0.24f * h / 1.8f, 0, 0}, {0, -0.3f * h, 0.02f})},
                     2);
    file.textures = {{p.name + "_skin.tga", 0}, {p.name + "_cloth.tga", 1}};
    return file;
}

MshFile humanoidPieceMesh(const HumanoidParams& p, const std::vector<int>& slots, float grow) {
    using namespace modelgen;
    const CreatureDesc d = humanoidDesc(p);
    const float t = p.limbThickness / 2;
    // All bones are kept although only some boxes are, so the piece's skin groups have the same
    // numbers as the body's and it can follow the same skeleton.
    CreatureDesc piece{d.bones, {}};
    // Each box is copied, because it is altered below while the chest's box in d is still needed
    // with its own measures.
    for (BoxDesc box : d.boxes) {
        if (std::find(slots.begin(), slots.end(), box.slot) == slots.end()) {
            continue;
        }
        // The right upper arm reaches up to the chest's top edge: its inner top corners are the chest's.
        if (std::string(box.bone) == kRightUpperArm) {
            // Index 2 is the chest in humanoidDesc. The arm takes over its top edge and depth, so
            // the two surfaces meet at the shoulder.
            box.hi[1] = d.boxes[2].hi[1];
            box.lo[2] = -1.3f * t;
            box.hi[2] = 1.3f * t;
        }
        for (size_t a = 0; a < 3; ++a) {
            // Grown on both sides, so a box 0.12 wide with a grow of 0.01 becomes 0.14 wide around
            // the same middle.
            box.lo[a] -= grow;
            box.hi[a] += grow;
        }
        piece.boxes.push_back(box);
    }
    // No textures are named here, unlike in humanoidMesh. Slots that match no box give a body
    // without faces.
    return makeMshModel({bodyOf(piece, "body")}, 2);
}

BnsFile humanoidAnimation(const HumanoidParams& p, int32_t id) {
    for (const GeneratedAnimation& a : humanoidAnimations()) {
        if (a.id == id) {
            return animationOf(humanoidDesc(p), id, a.milliseconds, a.suffix, humanoidSwing, 0.4f * p.height);
        }
    }
    // An id outside the list gives the bare skeleton, without keys, and no error.
    return humanoidSkeleton(p);
}

std::vector<GeneratedFile> makeHumanoid(const HumanoidParams& p) {
    std::vector<GeneratedFile> files;
    // The callback is a plain function pointer and cannot carry p, so it reads this copy. It must
    // be set before the files are made, and since there is one copy for all calls, two calls must
    // not overlap.
    static HumanoidParams current;
    current = p;
    addCreatureFiles(files, p.name, humanoidSkeleton(p), humanoidMesh(p), humanoidAnimations(),
                     [](int32_t id) { return humanoidAnimation(current, id); });
    files.push_back({"Textures\\" + p.name + "_skin.tga", patternTga(p.skinColour, 10)});
    files.push_back({"Textures\\" + p.name + "_cloth.tga", patternTga(p.clothColour)});
    addInjuries(files, p.name, p.skinColour,
                {modelgen::kSlotHead, modelgen::kSlotTorso, modelgen::kSlotLeftArm, modelgen::kSlotRightArm});
    return files;
}

BnsFile wolfSkeleton(const WolfParams& p) {
    return skeletonOf(wolfDesc(p));
}

MshFile wolfMesh(const WolfParams& p) {
    using namespace modelgen;
    const CreatureDesc d = wolfDesc(p);
    const float l = p.legLength;
    // The ears are one flap across the head, 0.16 wide about the middle and hanging 0.08 down.
    // Their height and place follow the wolf's measures, but their size does not.
    MshFile file = makeMshModel(
        {bodyOf(d, "body"), flapOf(d, "!ears", kHead, {-0.08f, l + 1.6f * p.thickness, 0.6f * p.bodyLength},
                                   {0.16f, 0, 0}, {0, -0.08f, 0.02f})},
        2);
    file.textures = {{p.name + ".tga", 0}, {p.name + "_belly.tga", 1}};
    return file;
}

BnsFile wolfAnimation(const WolfParams& p, int32_t id) {
    for (const GeneratedAnimation& a : wolfAnimations()) {
        if (a.id == id) {
            // In death the hips sink by half the leg length while the body rolls over.
            return animationOf(wolfDesc(p), id, a.milliseconds, a.suffix, wolfSwing, 0.5f * p.legLength);
        }
    }
    return wolfSkeleton(p);
}

std::vector<GeneratedFile> makeWolf(const WolfParams& p) {
    std::vector<GeneratedFile> files;
    // Holds the parameters for the callback, under the same rule as in makeHumanoid: set first,
    // one call at a time.
    static WolfParams current;
    current = p;
    addCreatureFiles(files, p.name, wolfSkeleton(p), wolfMesh(p), wolfAnimations(),
                     [](int32_t id) { return wolfAnimation(current, id); });
    files.push_back({"Textures\\" + p.name + ".tga", patternTga(p.furColour)});
    files.push_back({"Textures\\" + p.name + "_belly.tga", patternTga(p.bellyColour, 10)});
    addInjuries(files, p.name, p.furColour, {modelgen::kSlotHead, modelgen::kSlotTorso, modelgen::kSlotTail});
    return files;
}

// Any other type gets the default wolf. Only what differs is set, so the grey wolf keeps the
// default leg length.
WolfParams wolfVariantParams(int32_t type) {
    WolfParams p;
    if (type == demo::kCreatureGreyWolf) {
        p.name = "wolfgrey";
        p.bodyLength = 1.2f;
        p.furColour = 0xFF8C8C8C;
        p.bellyColour = 0xFFD0D0D0;
    } else if (type == demo::kCreatureBlackWolf) {
        p.name = "wolfblack";
        p.bodyLength = 1.3f;
        p.legLength = 0.6f;
        p.furColour = 0xFF262626;
        p.bellyColour = 0xFF505050;
    }
    return p;
}

std::vector<GeneratedFile> makeModelSet() {
    std::vector<GeneratedFile> files = makeSword();
    for (auto&& more :
         {makeWeapons(), makePile(), makePile(corpsePileParams()), makeHumanoid(), makeWolf()}) {
        files.insert(files.end(), more.begin(), more.end());
    }
    // The variants run through the same code as the plain wolf. Their own names keep their files
    // apart, for on writing a later file replaces an earlier one of the same name.
    for (const WolfParams& variant :
         {wolfVariantParams(demo::kCreatureGreyWolf), wolfVariantParams(demo::kCreatureBlackWolf)}) {
        const std::vector<GeneratedFile> more = makeWolf(variant);
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

bool writeGeneratedFiles(const std::string& directory, const std::vector<GeneratedFile>& files) {
    for (const GeneratedFile& file : files) {
        std::string relative = file.name;
        // Where the backslash is no separator it would become part of the file name, and no
        // directories would be made.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path path = std::filesystem::path(directory) / relative;
        std::error_code error;
        // The error form does not throw, and its value needs no look: if the directory is missing
        // the file cannot be opened, which the test below notices.
        std::filesystem::create_directories(path.parent_path(), error);
        // Binary mode keeps the bytes as they are, with no line end conversion. A file already
        // there is replaced.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            // Stops at the first failure; files written before it stay on disk.
            return false;
        }
    }
    return true;
}
