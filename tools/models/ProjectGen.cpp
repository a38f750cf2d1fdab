/*
 * Builds complete creature projects in memory by joining generated model files with a project
 * record that refers to them by bone index and file name. The parameter sets from raceParams and
 * wolfVariantParams drive everything: the same set feeds the model generator, the project builder
 * and projectLayout, which renames the files and appends the encoded project. Beside the projects
 * stand the race pieces with their marker bodies, the head textures and the layered race images;
 * makeProjectSet gathers them all into one list. The sound and effect lists rebuild their entry
 * names from the same parameters, so a renamed creature stays consistent across them.
 */
#include "tools/models/ProjectGen.h"

#include "tools/demogen/DemoImages.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/images/PsdWriter.h"

#include <algorithm>
#include <array>

namespace {

// The result is a position in this skeleton's node list, so it is valid only for a skeleton built
// from the same parameters. The first node of that name wins. An unknown name gives -1, the same
// value as the default boneIndex and boneId of the records, so a misspelt bone raises no error
// here.
int skeletonBoneIndex(const BnsFile& skeleton, const char* name) {
    for (size_t i = 0; i < skeleton.nodes.size(); ++i) {
        if (skeleton.nodes[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The animations of a generated creature, version 2 except the idle's scene copies (version 1), with
// the sound events of each animation and the hit's effect event on the attack.
std::vector<PrjAnimation> projectAnimations(const std::string& name,
                                            const std::vector<GeneratedAnimation>& list, const char* step,
                                            const char* attack, const char* death, const char* idle) {
    // Records follow the order of the list, with the scene copies directly behind the idle they
    // are made from. Frames count in milliseconds here, since lastFrame takes the animation's
    // length unchanged.
    std::vector<PrjAnimation> out;
    for (const GeneratedAnimation& g : list) {
        PrjAnimation a;
        a.id = g.id;
        a.lastFrame = g.milliseconds;
        a.projectValue = g.id * 10;
        a.file = "anims\\" + name + "_" + g.suffix + ".bns"; // the directory becomes the creature's
        if (g.id == demo::kAnimWalk) {
            // One step at the start and one halfway, by integer division: an animation of 1001
            // milliseconds gets steps at frames 0 and 500.
            a.sounds = {{step, 0}, {step, g.milliseconds / 2}};
        } else if (g.id == demo::kAnimRun) {
            a.sounds = {{step, 0}, {step, g.milliseconds / 2}};
        } else if (g.id == demo::kAnimAttack) {
            // The swing sound starts 100 frames ahead of the hit: with kHitFrame at 400, the sound
            // is at frame 300 and the effect event at 400.
            a.sounds = {{attack, projectgen::kHitFrame - 100}};
            a.effects = {{projectgen::kHitFrame, projectgen::kHitValue}};
        } else if (g.id == demo::kAnimDie) {
            // A null idle sound leaves the idle silent. The humanoids pass null, the wolves their
            // growl.
            a.sounds = {{death, 0}};
        } else if (g.id == demo::kAnimIdle && idle != nullptr) {
            a.sounds = {{idle, g.milliseconds / 4}};
        }
        out.push_back(a);
        // The copies are taken after the idle is complete, so they share its file, last frame and
        // project value (ten times the idle's id, not the copy's own). Clearing the sounds leaves
        // the idle's sound with the original record alone.
        if (g.id == demo::kAnimIdle) {
            for (int32_t scene : projectgen::kSceneIdles) {
                PrjAnimation copy = a;
                copy.version = 1;
                copy.id = scene;
                copy.sounds.clear();
                out.push_back(copy);
            }
        }
    }
    return out;
}

// Sets the fields that every body here needs. The others keep the defaults of PrjPointBody, among
// them threshold 1.5, valueD -1 and empty ids and links, until the caller overrides them.
PrjPointBody body(int version, const char* name, int bone, int32_t kind,
                  std::vector<std::array<float, 3>> points) {
    PrjPointBody b;
    b.version = version;
    b.name = name;
    b.boneIndex = bone;
    b.kind = kind;
    b.points = std::move(points);
    return b;
}

// Renames the generated files of a creature into the project layout.
std::vector<GeneratedFile> projectLayout(std::vector<GeneratedFile> files, const std::string& name,
                                         const PrjFile& project) {
    const std::string models = "models\\";
    for (GeneratedFile& f : files) {
        if (f.name.rfind(models, 0) != 0) {
            continue;
        }
        const std::string file = f.name.substr(models.size());
        // The size test comes first because size() is unsigned: for a name shorter than four
        // characters, size() - 4 would wrap round to a huge position and compare would throw.
        const bool skeletonOrAnimation = file.size() > 4 && file.compare(file.size() - 4, 4, ".bns") == 0;
        f.name = skeletonOrAnimation ? name + "\\" + file : file;
    }
    // The project is added after the loop, so its name is not subject to the renaming.
    files.push_back({name + ".prj", encodePrjFile(project)});
    return files;
}

} // namespace

// The skeleton is built here just to turn bone names into indices; it is not part of the result.
// Bodies and effects store those indices, so the project fits only a skeleton generated from the
// same parameters.
PrjFile humanoidProject(const HumanoidParams& p) {
    using namespace modelgen;
    const BnsFile skeleton = humanoidSkeleton(p);
    PrjFile f;
    f.meshName = "meshes\\unused.msh"; // the loader names the mesh after the project
    f.skeleton = "bones\\" + p.name + ".bns";
    f.blendLength = 300;
    f.animations = projectAnimations(p.name, humanoidAnimations(), projectgen::kStep, projectgen::kSwing,
                                     projectgen::kCry, nullptr);
    const int chest = skeletonBoneIndex(skeleton, kChest);
    const int rightArm = skeletonBoneIndex(skeleton, kRightForearm);
    const int leftArm = skeletonBoneIndex(skeleton, kLeftForearm);
    const int head = skeletonBoneIndex(skeleton, kHead);
    const int marker = skeletonBoneIndex(skeleton, kHeadEffect);
    // Kind-2 body parts: value D the hand field, A the slots hidden when broken, B can break.
    PrjPointBody torso = body(2, "torso", chest, 2, {{0, -0.2f, 0}, {0, 0.15f, 0}});
    torso.valueD = -1;
    torso.ids = {3, 4};
    // Links are positions in f.bodies as assigned below: torso 0, right arm 1, left arm 2. The
    // torso links to both arms and each arm links back to 0, so reordering that list means
    // renumbering the links. The ids are a separate numbering.
    torso.links = {1, 2};
    PrjPointBody right = body(1, "right arm", rightArm, 2, {{0, 0, 0}, {0, -0.25f, 0}});
    right.valueD = 0;
    // valueA is a bit mask over slots, so the slot number is shifted into its bit rather than
    // stored as it is.
    right.valueA = 1 << kSlotRightHand;
    right.valueB = 1;
    right.ids = {1};
    right.links = {0};
    PrjPointBody left = body(2, "left arm", leftArm, 2, {{0, 0, 0}, {0, -0.25f, 0}});
    left.valueD = 1;
    // The flag exists only in version 2 records, which is why it is set on the left arm and not on
    // the version 1 right arm.
    left.flag = 1;
    left.ids = {2};
    left.links = {0};
    PrjPointBody skull = body(1, "skull", head, 0, {{0, 0.08f, 0}});
    PrjPointBody chestShape = body(2, "chest shape", chest, 1, {{-0.1f, 0, 0}, {0.1f, 0, 0}});
    PrjPointBody mark = body(1, "marker", marker, 3, {{0, 0, 0}, {0, 0.1f, 0}});
    f.bodies = {torso, right, left, skull, chestShape, mark};
    PrjEffect fire;
    fire.name = "head fire";
    fire.boneId = marker;
    // Any kind other than 2 uses the emitter block, so the fire leaves its segments empty. The
    // trail below is kind 2 and needs them.
    fire.kind = 4;
    fire.file = projectgen::kFire;
    fire.position[1] = 0.05f;
    PrjEffect trail;
    trail.name = "weapon trail";
    trail.boneId = skeletonBoneIndex(skeleton, kWeaponI);
    trail.kind = 2;
    trail.file = projectgen::kTrail;
    // One segment with its two end points in a row: (0, 0.2, 0) and (0, 1.0, 0), a line of length
    // 0.8 along the weapon bone's y axis.
    trail.segments = {{0, 0.2f, 0, 0, 1.0f, 0}};
    f.effects = {fire, trail};
    return f;
}

// Follows the same steps as humanoidProject on the wolf skeleton. The growl serves as both the
// death and the idle sound, so here the idle does carry a sound event.
PrjFile wolfProject(const WolfParams& p) {
    using namespace modelgen;
    const BnsFile skeleton = wolfSkeleton(p);
    PrjFile f;
    f.meshName = "meshes\\unused.msh";
    f.skeleton = "bones\\" + p.name + ".bns";
    f.blendLength = 200;
    f.animations = projectAnimations(p.name, wolfAnimations(), projectgen::kPaw, projectgen::kBite,
                                     projectgen::kGrowl, projectgen::kGrowl);
    const int spine = skeletonBoneIndex(skeleton, kSpine);
    const int head = skeletonBoneIndex(skeleton, kHead);
    const int mouth = skeletonBoneIndex(skeleton, kMouthEffect);
    PrjPointBody trunk = body(2, "trunk", spine, 2, {{0, 0, -0.3f}, {0, 0, 0.3f}});
    trunk.valueD = -1;
    // Trunk is record 0 and skull record 1 in f.bodies, and they link to each other; the marker at
    // 2 is linked to nothing.
    trunk.links = {1};
    PrjPointBody skull = body(1, "skull", head, 2, {{0, 0, 0}, {0, 0, 0.2f}});
    skull.valueD = 2;
    skull.links = {0};
    PrjPointBody mark = body(2, "marker", mouth, 3, {{0, 0, 0}, {0, 0.1f, 0}});
    f.bodies = {trunk, skull, mark};
    PrjEffect breath;
    breath.name = "breath";
    breath.boneId = mouth;
    breath.kind = 1;
    breath.file = projectgen::kFire;
    f.effects = {breath};
    return f;
}

// Both calls must get the same p: its name ties the files to the project's directory, and its
// proportions shape the skeleton.
std::vector<GeneratedFile> makeHumanoidProject(const HumanoidParams& p) {
    return projectLayout(makeHumanoid(p), p.name, humanoidProject(p));
}

std::vector<GeneratedFile> makeWolfProject(const WolfParams& p) {
    return projectLayout(makeWolf(p), p.name, wolfProject(p));
}

// Every race number other than kRaceHirudon yields "humanm", including numbers out of range, so
// callers get no sign of a bad race. That branch leaves shoulder width and limb thickness at the
// HumanoidParams defaults.
HumanoidParams raceParams(int32_t race) {
    HumanoidParams p;
    if (race == demo::kRaceHirudon) {
        p.name = "hirudon";
        p.height = 1.6f;
        p.shoulderWidth = 0.46f;
        p.limbThickness = 0.1f;
        p.skinColour = 0xFF8FB07A;
        p.clothColour = 0xFF6A3A2A;
    } else {
        p.name = "humanm";
        p.height = 1.85f;
        p.skinColour = 0xFFE0B090;
        p.clothColour = 0xFF3050A0;
    }
    return p;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. Two pieces may cover the same slot: the second head and the armour repeat the head
// and torso slots with a positive grow value, which goes to humanoidPieceMesh.
const std::vector<RacePiece>& racePieces() {
    using namespace modelgen;
    static const std::vector<RacePiece> pieces = {
        {demo::kRaceDefaultPieces[0], {kSlotTorso}, 0.0f},
        {demo::kRaceDefaultPieces[1], {kSlotLeftArm, kSlotRightArm}, 0.0f},
        {demo::kRaceDefaultPieces[2], {kSlotLeftHand, kSlotRightHand}, 0.0f},
        {demo::kRaceDefaultPieces[3], {kSlotLeftLeg, kSlotRightLeg}, 0.0f},
        {demo::kRaceDefaultPieces[4], {kSlotLeftFoot, kSlotRightFoot}, 0.0f},
        {demo::kRaceHeads[0], {kSlotHead}, 0.0f},
        {demo::kRaceHeads[1], {kSlotHead}, 0.015f},
        {demo::kRaceArmour, {kSlotTorso}, 0.02f},
    };
    return pieces;
}

std::string racePieceEntry(int32_t race, const char* suffix) {
    return demo::kRacePartDirectory + raceParams(race).name + "_" + suffix + ".msh";
}

std::string raceHeadTexture(int32_t race) {
    return raceParams(race).name + "_head.tga";
}

// The head texture: the race's skin colour with darker eyes, 32 bits (the skin is copied from it).
std::vector<uint8_t> headTexture(uint32_t skin) {
    DemoImage image;
    image.width = 128; // the race images' size
    image.height = 128;
    image.channels = 4;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The strict comparisons give two eyes of 19 by 15 pixels: columns 29 to 47 and 81 to
            // 99, rows 41 to 55, mirrored about column 64.
            const bool eye = y > 40 && y < 56 && ((x > 28 && x < 48) || (x > 80 && x < 100));
            const uint32_t c = eye ? 0xFF202020 : skin;
            // Bytes go out blue, green, red, then a fixed alpha of 255; the top byte of the colour
            // is ignored. A skin of 0xFF8FB07A becomes 7A B0 8F FF.
            image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                                     static_cast<uint8_t>(c >> 16), 255});
        }
    }
    return encodeTga(image);
}

// The body parts a piece brings to a composed character: a marker (kind-3) body for each part it
// covers, on the race skeleton's bone of that part. The composition copies only these onto the race's
// base model, so the character's hit parts and their effects come from its pieces.
namespace {

struct PieceBody {
    int slot;
    const char* name;
    const char* bone;
    std::array<float, 3> from;
    std::array<float, 3> to;
};

// Walks the table rather than the slots, so the bodies come in table order whatever the order of
// the slots. Slots without a row, such as hands, legs and feet, bring no body, and the list can be
// empty.
std::vector<MshPointList> pieceBodies(const HumanoidParams& p, const std::vector<int>& slots) {
    using namespace modelgen;
    // The torso and arm points equal those of the kind-2 bodies in humanoidProject; change both
    // together to keep them aligned. The skull differs: a line from 0.02 to 0.16 here, a single
    // point at 0.08 there.
    static constexpr PieceBody kBodies[] = {
        {kSlotTorso, "torso", kChest, {0, -0.2f, 0}, {0, 0.15f, 0}},
        {kSlotHead, "skull", kHead, {0, 0.02f, 0}, {0, 0.16f, 0}},
        {kSlotRightArm, "right arm", kRightForearm, {0, 0, 0}, {0, -0.25f, 0}},
        {kSlotLeftArm, "left arm", kLeftForearm, {0, 0, 0}, {0, -0.25f, 0}},
    };
    const BnsFile skeleton = humanoidSkeleton(p);
    std::vector<MshPointList> lists;
    for (const PieceBody& body : kBodies) {
        if (std::find(slots.begin(), slots.end(), body.slot) == slots.end()) {
            continue;
        }
        MshPointList list;
        list.name = body.name;
        list.kind = 3;
        list.boneIndex = skeletonBoneIndex(skeleton, body.bone);
        list.points = {body.from, body.to};
        lists.push_back(list);
    }
    return lists;
}

} // namespace

// Gives one mesh per entry of racePieces, then a single head texture. The skin and cloth textures
// are only referred to by name.
std::vector<GeneratedFile> makeRaceBodyParts(int32_t race) {
    const HumanoidParams p = raceParams(race);
    std::vector<GeneratedFile> files;
    for (const RacePiece& piece : racePieces()) {
        MshFile mesh = humanoidPieceMesh(p, piece.slots, piece.grow);
        mesh.pointLists = pieceBodies(p, piece.slots);
        mesh.textures = {{p.name + "_skin.tga", 0}, {p.name + "_cloth.tga", 1}};
        files.push_back({racePieceEntry(race, piece.suffix), encodeMshFile(mesh)});
    }
    files.push_back({"Textures\\" + raceHeadTexture(race), headTexture(p.skinColour)});
    return files;
}

std::vector<GeneratedFile> makeRaceImages() {
    std::vector<PsdTestLayer> layers;
    for (int group = 1; group <= 5; ++group) {
        // Group 1 covers the upper half, groups 2 to 5 bands of 10 rows (every 14) below it; each group's two
        // layers the left or the right half.
        const int top = group == 1 ? 0 : 64 + 14 * (group - 2);
        const int bottom = group == 1 ? 62 : top + 10;
        for (int n = 0; n < 2; ++n) {
            layers.push_back({top, 64 * n, bottom, 64 * n + 64,
                              "slot" + std::to_string(group) + "_" + std::to_string(n), 255, 230, 200, 150});
        }
    }
    std::vector<GeneratedFile> files;
    // All three images share the same layers and differ only in name.
    for (const char* name : projectgen::kRaceImages) {
        files.push_back({name, makePsd(128, 128, layers)});
    }
    return files;
}

std::vector<GeneratedFile> makeProjectSet() {
    std::vector<GeneratedFile> files = makeRaceImages();
    for (int32_t race = 0; race < demo::kPlayerRaceCount; ++race) {
        // The braced list holds both results until the inner loop ends; its elements are const, so
        // the files are copied, not moved.
        for (auto&& more : {makeHumanoidProject(raceParams(race)), makeRaceBodyParts(race)}) {
            files.insert(files.end(), more.begin(), more.end());
        }
    }
    for (int32_t type : {demo::kCreatureWolf, demo::kCreatureGreyWolf, demo::kCreatureBlackWolf}) {
        const std::vector<GeneratedFile> more = makeWolfProject(wolfVariantParams(type));
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

// This list is written by hand beside the sounds that the project builders pass to
// projectAnimations, so a new sound must be added in both places. An entry looks like
// humanm\step.wav.
std::vector<ProjectSound> projectSounds() {
    std::vector<ProjectSound> sounds;
    for (int32_t race = 0; race < demo::kPlayerRaceCount; ++race) {
        for (const char* file : {projectgen::kStep, projectgen::kSwing, projectgen::kCry}) {
            sounds.push_back({raceParams(race).name + "\\" + file, file});
        }
    }
    for (int32_t type : {demo::kCreatureWolf, demo::kCreatureGreyWolf, demo::kCreatureBlackWolf}) {
        for (const char* file : {projectgen::kPaw, projectgen::kGrowl, projectgen::kBite}) {
            sounds.push_back({wolfVariantParams(type).name + "\\" + file, file});
        }
    }
    return sounds;
}

// Reads the effects out of freshly built projects, so an effect added to a builder appears here by
// itself. The human trail gives FXPresets\humanm\trail.pep with kind 2.
std::vector<ProjectEffect> projectEffects() {
    std::vector<ProjectEffect> entries;
    const auto add = [&entries](const std::string& name, const PrjFile& project) {
        for (const PrjEffect& e : project.effects) {
            entries.push_back({"FXPresets\\" + name + "\\" + e.file, e.kind});
        }
    };
    for (int32_t race = 0; race < demo::kPlayerRaceCount; ++race) {
        add(raceParams(race).name, humanoidProject(raceParams(race)));
    }
    for (int32_t type : {demo::kCreatureWolf, demo::kCreatureGreyWolf, demo::kCreatureBlackWolf}) {
        add(wolfVariantParams(type).name, wolfProject(wolfVariantParams(type)));
    }
    return entries;
}
