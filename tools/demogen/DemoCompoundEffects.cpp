#include "tools/demogen/DemoCompoundEffects.h"

#include "tools/demogen/DemoSounds.h"
#include "tools/fxwriter/CfxScriptFile.h"
#include "tools/fxwriter/FxMeshFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"
#include "tools/gamedata/DemoContent.h"

#include <initializer_list>
#include <string>

namespace {

// Command ids of the scripts.
constexpr int32_t kWait = 2;
constexpr int32_t kParticlesPerFrame = 4;
constexpr int32_t kVelocity = 7;
constexpr int32_t kAcceleration = 8;
constexpr int32_t kFade = 12;
constexpr int32_t kMaxLife = 14;
constexpr int32_t kAction = 15;
constexpr int32_t kSize = 16;
constexpr int32_t kPoz = 17;
constexpr int32_t kRun = 30;
constexpr int32_t kRunOnce = 31;
constexpr int32_t kFor = 32;
constexpr int32_t kNext = 33;
constexpr int32_t kPlaySnd = 37;
constexpr int32_t kPlaySndL = 38;
constexpr int32_t kStopSnd = 39;
constexpr int32_t kMaxRange = 9;

// A script whose emitters are showcase FX files, declared under their own names.
CfxScriptWriter scriptOf(std::initializer_list<const char*> emitters) {
    CfxScriptWriter script;
    for (const char* name : emitters) {
        script.emitter(name, std::string("FXPresets\\showcase\\") + name + ".pep",
                       demoShowcaseEffectFile(name));
    }
    return script;
}

void wait(CfxScriptWriter& script, int32_t milliseconds) {
    script.ints("", "Wait", kWait, {milliseconds});
}

void place(CfxScriptWriter& script, const char* emitter, float x, float y, float z) {
    script.floats(emitter, "Poz", kPoz, {x, y, z});
}

// A glowing sphere swelling at the creature's chest, a ring pair at its feet, a spiral and a chime.
CfxScriptWriter levelUp() {
    CfxScriptWriter script = scriptOf({"glow", "rings", "spiral"});
    script.loadSound("mfx\\chime.wav");
    place(script, "glow", 0.0f, 1.2f, 0.0f);
    place(script, "rings", 0.0f, 0.1f, 0.0f);
    for (const char* emitter : {"glow", "rings", "spiral"}) {
        script.plain(emitter, "Run", kRun);
    }
    script.ints("", "PlaySnd", kPlaySnd, {0})
        .ints("", "Fade", kFade, {1500})
        .floats("glow", "Size", kSize, {3.0f});
    wait(script, 3000);
    return script;
}

// A small flare over the head, water springing up and a few sparkles rising from the chest: small, soft
// and short, so that the player sees the world through them. The sparkles are the fireball's sparks made
// small and slow, rising straight up for less than a second (at the fireball's size and speed their
// streaks would cross the view). The water is the showcase fountain made a small spring at the waist:
// small drops that rise to the head and fall back within a step of the character in less than a second
// (the fountain's own drops, six times as large, rising three units and spreading four, would hide half
// the view in a bright mist).
CfxScriptWriter consumable() {
    CfxScriptWriter script = scriptOf({"flare", "fountain", "sparks"});
    script.loadSound("mfx\\gulp.wav");
    place(script, "flare", 0.0f, 2.0f, 0.0f);
    place(script, "fountain", 0.0f, 1.0f, 0.0f);
    place(script, "sparks", 0.0f, 1.2f, 0.0f);
    script.floats("fountain", "Veloc", kVelocity, {0.0f, 3.0f, 0.0f})
        .floats("fountain", "Accel", kAcceleration, {0.0f, -6.0f, 0.0f})
        .floats("fountain", "Size", kSize, {2.0f})
        .floats("fountain", "MaxLife", kMaxLife, {0.9f})
        .ints("fountain", "ParticlesPerFrame", kParticlesPerFrame, {2});
    script.floats("sparks", "Veloc", kVelocity, {0.0f, 3.0f, 0.0f})
        .floats("sparks", "Size", kSize, {1.0f})
        .floats("sparks", "MaxLife", kMaxLife, {0.8f})
        .ints("sparks", "ParticlesPerFrame", kParticlesPerFrame, {1});
    for (const char* emitter : {"flare", "fountain", "sparks"}) {
        script.plain(emitter, "Run", kRun);
    }
    script.ints("", "PlaySnd", kPlaySnd, {0});
    wait(script, 2500);
    return script;
}

// A blood spurt at chest height, debris thrown and a shock wave on the ground.
CfxScriptWriter swordHit() {
    CfxScriptWriter script = scriptOf({"blood", "debris", "wave"});
    script.loadSound("mfx\\hit.wav");
    place(script, "blood", 0.0f, 1.2f, 0.0f);
    place(script, "debris", 0.0f, 1.0f, 0.0f);
    for (const char* emitter : {"blood", "debris", "wave"}) {
        script.plain(emitter, "Run", kRun);
    }
    script.ints("", "PlaySnd", kPlaySnd, {0});
    wait(script, 2000);
    return script;
}

// A fire bursting up, three volleys of sparks, then the shock wave and the boom.
CfxScriptWriter fireball() {
    CfxScriptWriter script = scriptOf({"fire", "sparks", "wave"});
    script.loadSound("mfx\\boom.wav");
    script.ints("fire", "ParticlesPerFrame", kParticlesPerFrame, {6}).plain("fire", "Run", kRun);
    place(script, "sparks", 0.0f, 0.5f, 0.0f);
    script.ints("", "For", kFor, {3}).plain("sparks", "RunOnce", kRunOnce);
    wait(script, 400);
    script.plain("", "Next", kNext).plain("wave", "Run", kRun).ints("", "PlaySnd", kPlaySnd, {0});
    wait(script, 1500);
    return script;
}

// Six strikes of lightning down onto the spot, a rope thrown beside it, one thunderclap.
CfxScriptWriter lightning() {
    CfxScriptWriter script = scriptOf({"lightning", "rope"});
    script.loadSound("mfx\\thunder.wav");
    place(script, "lightning", 0.0f, 6.0f, 0.0f);
    place(script, "rope", 0.0f, 0.5f, 0.0f);
    // The first strike waits for the first placement.
    wait(script, 50);
    script.plain("rope", "RunOnce", kRunOnce).ints("", "PlaySnd", kPlaySnd, {0});
    script.ints("", "For", kFor, {6}).plain("lightning", "Action", kAction);
    wait(script, 350);
    script.plain("", "Next", kNext);
    wait(script, 800);
    return script;
}

// Drops falling from a small cloud over the spot, splashing, with the rain's hiss looped.
CfxScriptWriter rainCloud() {
    CfxScriptWriter script = scriptOf({"rain"});
    script.loadSound("mfx\\rain.wav");
    place(script, "rain", 0.0f, 6.0f, 0.0f);
    script.floats("rain", "MaxRange", kMaxRange, {2.5f})
        .ints("rain", "ParticlesPerFrame", kParticlesPerFrame, {2});
    script.plain("rain", "Run", kRun).ints("", "PlaySndL", kPlaySndL, {0});
    wait(script, 4000);
    script.ints("", "StopSnd", kStopSnd, {0});
    return script;
}

// Snow whirling down round the spot.
CfxScriptWriter snowFlurry() {
    CfxScriptWriter script;
    script.emitter("snow", "FXPresets\\snow.pep", fxSnowFile());
    place(script, "snow", 0.0f, 5.0f, 0.0f);
    script.floats("snow", "MaxRange", kMaxRange, {3.0f})
        .ints("snow", "ParticlesPerFrame", kParticlesPerFrame, {3});
    script.plain("snow", "Run", kRun);
    wait(script, 4000);
    return script;
}

// A swarm circling the spot.
CfxScriptWriter swarm() {
    CfxScriptWriter script = scriptOf({"swarm"});
    place(script, "swarm", 0.0f, 1.5f, 0.0f);
    script.plain("swarm", "Run", kRun);
    wait(script, 4500);
    return script;
}

struct DemoScript {
    int32_t id;
    const char* file;
    CfxScriptWriter (*make)();
};

constexpr DemoScript kScripts[] = {
    {demo::kCfxLevelUp, "levelup.cfx", levelUp},       {demo::kCfxConsumable, "consumable.cfx", consumable},
    {demo::kCfxSwordHit, "swordhit.cfx", swordHit},    {demo::kCfxFireball, "fireball.cfx", fireball},
    {demo::kCfxLightning, "lightning.cfx", lightning}, {demo::kCfxRainCloud, "raincloud.cfx", rainCloud},
    {demo::kCfxSnowFlurry, "snow.cfx", snowFlurry},    {demo::kCfxSwarm, "swarm.cfx", swarm},
};

} // namespace

std::vector<DemoEntry> demoCompoundEffects() {
    std::vector<DemoEntry> entries;
    std::vector<CfxListLine> showcase;
    for (const DemoScript& script : kScripts) {
        entries.push_back({script.file, script.make().binary()});
        showcase.push_back({"-", script.id, script.file});
    }
    entries.push_back({demo::kCfxShowcaseList, textBytes(cfxListText(showcase))});
    const std::string creatureList =
        cfxListText({{"-", demo::kCfxLevelUp, "levelup.cfx"}, {"-", demo::kCfxConsumable, "consumable.cfx"}});
    for (const demo::CreatureType& type : demo::kCreatureTypes) {
        std::string name = type.project;
        name.replace(name.rfind(".prj"), 4, ".bfx");
        entries.push_back({name, textBytes(creatureList)});
    }
    return entries;
}

std::vector<DemoEntry> demoCompoundEffectSounds() {
    return {{"mfx\\chime.wav", makeToneWave(1320.0, 700)},       {"mfx\\gulp.wav", makeToneWave(330.0, 250)},
            {"mfx\\hit.wav", makeCreatureSoundWave("bite.wav")}, {"mfx\\boom.wav", makeCrackleWave(900)},
            {"mfx\\thunder.wav", makeCrackleWave(1400)},         {"mfx\\rain.wav", makeCrackleWave(2000)}};
}
