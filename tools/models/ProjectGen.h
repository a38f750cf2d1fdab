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

// The demo's races (DemoContent.h's player races) and the three wolves of its creature types.
HumanoidParams raceParams(int32_t race);
std::vector<GeneratedFile> makeProjectSet();
// Every sound entry the projects' events name: "<creature directory><file>", with its file name.
struct ProjectSound {
    std::string entry;
    std::string file;
};
std::vector<ProjectSound> projectSounds();
