#pragma once
// Creature projects of the generated creatures, laid out as the project loader reads them: the project
// "<name>.prj", its mesh "<name>.msh" and injuries "<name>.inj" at the top of the archive, the skeleton and
// the animations under the creature directory "<name>\", and the textures under "Textures\". The demo's
// player races are humanoids ("hirudon", "humanm"), the creature types wolves ("wolf", "wolfgrey",
// "wolfblack"): each with sound events (steps, swings, cries; paws, growls, bites), an effect event at
// the attack's hit, point bodies of both record versions (kind-2 body parts, kind 0 and 1 shapes, a
// kind-3 marker) with ids and links, and a fire and a weapon trail (their FX files are the effects').

#include "tools/models/ModelGen.h"
#include "tools/models/PrjWriter.h"

#include <string>
#include <vector>

// The sound files of the projects' sound events, by creature directory.
namespace projectgen {
constexpr const char* kStep = "step.wav";
constexpr const char* kSwing = "swing.wav";
constexpr const char* kCry = "cry.wav";
constexpr const char* kPaw = "paw.wav";
constexpr const char* kGrowl = "growl.wav";
constexpr const char* kBite = "bite.wav";
constexpr const char* kFire = "fire.pep";
constexpr const char* kTrail = "trail.pep";
// The frame of the attack's hit and its effect event's value.
constexpr int32_t kHitFrame = 400;
constexpr int32_t kHitValue = 1;
// The scene's idle animations of types 0, 1 and 3 share the idle's file.
constexpr int32_t kSceneIdles[] = {162, 167, 177};
} // namespace projectgen

PrjFile humanoidProject(const HumanoidParams& params);
PrjFile wolfProject(const WolfParams& params);
std::vector<GeneratedFile> makeHumanoidProject(const HumanoidParams& params);
std::vector<GeneratedFile> makeWolfProject(const WolfParams& params);

// The body-part models of a demo race (DemoContent.h's pieces), "<race>_<piece>.msh" at the top of the
// archive (loaded as mesh-only creatures that feed compositions), each covering its body slots and
// carrying a marker body for each body part among them (torso, skull, right and left arm: the composed
// character's parts), with the heads' 32-bit texture "<race>_head.tga".
struct RacePiece {
    const char* suffix;
    std::vector<int> slots;
    float grow;
};
namespace projectgen {
// The race images start-up loads (A for race 0, B for the others, C for race 3): 128 x 128, light beige
// layers (so that their tints show), two in each of the groups "slot1" (the upper half) to "slot5"
// (bands below it).
constexpr const char* kRaceImages[3] = {"race_036_A_128_128_32.psd", "race_036_B_128_128_32.psd",
                                        "race_036_C_128_128_32.psd"};
} // namespace projectgen
const std::vector<RacePiece>& racePieces();
std::string racePieceEntry(int32_t race, const char* suffix);
std::string raceHeadTexture(int32_t race);
std::vector<GeneratedFile> makeRaceBodyParts(int32_t race);
std::vector<GeneratedFile> makeRaceImages();

// The demo's races (DemoContent.h's player races) and the three wolves of its creature types.
HumanoidParams raceParams(int32_t race);
std::vector<GeneratedFile> makeProjectSet();
// Every sound entry the projects' events name: "<creature directory><file>", with its file name.
struct ProjectSound {
    std::string entry;
    std::string file;
};
std::vector<ProjectSound> projectSounds();
// Every effect settings entry the projects' effect records name: "FXPresets\<creature directory><file>",
// with the record's kind (its emitter type or 2, the trail).
struct ProjectEffect {
    std::string entry;
    int32_t kind;
};
std::vector<ProjectEffect> projectEffects();
