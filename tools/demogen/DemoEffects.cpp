#include "tools/demogen/DemoEffects.h"

#include "tools/demogen/DemoImages.h"
#include "tools/demogen/DemoSounds.h"
#include "tools/fxwriter/FxBoidFile.h"
#include "tools/fxwriter/FxGeometryFiles.h"
#include "tools/fxwriter/FxMeshFiles.h"
#include "tools/fxwriter/FxPresetsFile.h"
#include "tools/fxwriter/FxTypeFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/LogicInfoWriter.h"

#include <algorithm>

namespace {

// The rain: a ring of 12 around the player, six drops a tick falling at half the default speed (so
// that slow frames still show them on their way down), lighter than the default grey.
FxFileDesc rainFile() {
    FxFileDesc file = fxDropFile();
    setVector(file.base.velocity, 0.0f, -10.0f, 0.0f);
    file.base.speed = 10.0f;
    file.base.rangeMaximum = 12.0f;
    file.base.rangeMinimum = 0.0f;
    file.base.particlesPerEmission = 6;
    file.base.colour = 0xFFB0B8C8;
    file.base.widthFactor = 1.0f;
    file.base.heightFactor = 20.0f;
    file.base.name = "rain";
    // The type part stores the two range values again.
    file.typePart = FxTypePart().f32(12.0f).f32(0.0f).i32(2).i32(1).i32(1).bytes();
    return file;
}

FxFileDesc fireFile() {
    FxFileDesc file = fxFireFile();
    FxBasePart& b = file.base;
    b.name = "fire";
    b.particlesPerEmission = 3;
    b.rangeMaximum = 0.6f;
    setVector(b.velocity, 0.0f, 2.0f, 0.0f);
    b.speed = 2.0f;
    b.particleLifetime = 2.0f;
    b.particleSize = 10.0f;
    file.children[0].base.particleLifetime = 3.0f;
    return file;
}

// The drink's flare over the head: small warm sparks of light that fade out over their short life
// (added to the picture, so a fading one grows see-through), which a player looks through.
FxFileDesc flareFile() {
    FxFileDesc file = fxFlareFile();
    FxBasePart& b = file.base;
    b.name = "flare";
    b.particlesPerEmission = 1;
    b.emissionInterval = 4;
    b.particleSize = 5.0f;
    b.particleLifetime = 0.8f;
    b.colour = 0xFFFFE0A0;
    b.colourMode = 1;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    return file;
}

FxFileDesc fountainFile() {
    FxFileDesc file = fxWaterFile();
    FxBasePart& b = file.base;
    b.name = "fountain";
    b.particlesPerEmission = 4;
    b.emissionInterval = 1;
    setVector(b.velocity, 0.0f, 6.0f, 0.0f);
    b.velocitySpread = 3.0f;
    setVector(b.acceleration, 0.0f, -6.0f, 0.0f);
    b.particleLifetime = 3.0f;
    b.particleSize = 6.0f;
    return file;
}

FxFileDesc sparksFile() {
    FxFileDesc file = fxStreakFile();
    FxBasePart& b = file.base;
    b.name = "sparks";
    b.particlesPerEmission = 3;
    setVector(b.velocity, 0.0f, 8.0f, 4.0f);
    b.rangeMaximum = 20.0f;
    b.particleSize = 3.0f;
    b.particleLifetime = 3.0f;
    b.colour = 0x00FFD080;
    return file;
}

// The ambient water: a low splash of drops over water faces.
FxFileDesc ambientWaterFile() {
    FxFileDesc file = fountainFile();
    FxBasePart& b = file.base;
    b.name = "ambient water";
    b.particlesPerEmission = 4;
    setVector(b.velocity, 0.0f, 4.0f, 0.0f);
    b.velocitySpread = 2.0f;
    b.particleLifetime = 2.0f;
    b.particleSize = 4.0f;
    return file;
}

// The ambient poison: slow green wisps rising over gas faces.
FxFileDesc ambientPoisonFile() {
    FxFileDesc file = fxStreakFile();
    FxBasePart& b = file.base;
    b.name = "ambient poison";
    b.particlesPerEmission = 3;
    setVector(b.velocity, 0.0f, 1.5f, 0.0f);
    b.rangeMaximum = 4.0f;
    b.particleSize = 6.0f;
    b.particleLifetime = 3.0f;
    b.colour = 0x0040E040;
    return file;
}

FxFileDesc spiralFile() {
    FxFileDesc file = fxSpiralFile();
    FxBasePart& b = file.base;
    b.name = "spiral";
    b.particlesPerEmission = 2;
    b.timeStep = 0.05f;
    b.particleLifetime = 2.0f;
    b.particleSize = 6.0f;
    b.sizeGrowth = 1.5f;
    b.colour = 0xFF80C0FF;
    return file;
}

// The boids' sprites: small white flares that last long enough for a flock.
FxFileDesc boidSprites(float size) {
    FxFileDesc file = fxFlareFile();
    file.base.particleSize = size;
    file.base.particleLifetime = 6.0f;
    file.base.sourceBlend = kFxBlendOne;
    file.base.destinationBlend = kFxBlendOne;
    file.base.colour = 0xFFFFE8B0;
    return file;
}

// A swarm orbiting the emitter, its ring widening and narrowing as the script fades the ranges.
FxFileDesc swarmFile() {
    FxBoidSettings settings;
    settings.script = {{"GenEnable", 1},         {"GenStyle", 0},          {"Fade", 1500},
                       {"GenParam", 0, 0.002f},  {"GenParam", 1, 1.5f},    {"GenParam", 3, 1.5f},
                       {"GenParam", 4, 0.8f},    {"Range", 0, 0.5f, 2.0f}, {"ParticlesPerFrame", 2},
                       {"FramesPerParticle", 2}, {"Wait", 2000},           {"Range", 0, 2.5f, 4.0f},
                       {"Wait", 2000},           {"Range", 0, 0.5f, 2.0f}};
    const FxFileDesc sprites = boidSprites(6.0f);
    FxFileDesc file = fxBoidFile(settings, &sprites);
    file.base.name = "swarm";
    return file;
}

// A flock that settles on the dots of the generator's picture, a greeting.
FxFileDesc greetingFile() {
    FxBoidSettings settings;
    settings.script = {{"GenEnable", 1}, {"GenStyle", 3}, {"ParticlesPerFrame", 8}, {"FramesPerParticle", 1}};
    const FxFileDesc sprites = boidSprites(1.5f);
    FxFileDesc file = fxBoidFile(settings, &sprites);
    file.base.name = "greeting";
    return file;
}

// A bluish band running up a sphere 2.4 wide and 3 high for about three seconds.
FxFileDesc glowFile() {
    FxFileDesc file = fxGlowSphereFile();
    FxBasePart& b = file.base;
    b.name = "glow";
    b.timeStep = 0.05f;
    b.widthFactor = 1.2f;
    b.heightFactor = 1.5f;
    b.particleSize = 0.6f;
    b.colour = 0x002060C0;
    return file;
}

// Two golden rings lying round the player, fading in and out over a second.
FxFileDesc ringsFile() {
    FxFileDesc file = fxRingPairFile();
    FxBasePart& b = file.base;
    b.name = "rings";
    b.rangeMinimum = 1.5f;
    b.rangeMaximum = 3.0f;
    b.particleSize = 0.4f;
    b.sizeGrowth = 32.0f;
    b.timeStep = 1.0f;
    b.colour = 0xFFFFC060;
    setVector(b.velocity, 0.0f, 1.0f, 0.0f);
    b.speed = 1.0f;
    return file;
}

// A pulsing spurt thrown up and forward.
FxFileDesc bloodFile() {
    FxFileDesc file = fxBloodFile();
    FxBasePart& b = file.base;
    b.name = "blood";
    setVector(b.velocity, 0.0f, 5.0f, 2.0f);
    b.speed = 5.4f;
    b.particleLifetime = 2.0f;
    b.particleSize = 2.0f;
    b.particlesPerEmission = 3;
    file.children[0].base.name = "bleed4blood";
    return file;
}

// Stone shards thrown up, each bleeding a little dust of its own.
FxFileDesc debrisFile() {
    FxFileDesc dust = fxBloodTemplateFile();
    dust.base.colour = 0xFF806850;
    dust.base.particleSize = 1.0f;
    dust.base.particleLifetime = 1.5f;
    dust.base.particlesPerEmission = 1;
    std::vector<FxMeshSlot> slots(4);
    for (int slot = 1; slot <= 3; ++slot) {
        slots[static_cast<size_t>(slot)] = {"shard" + std::to_string(slot) + ".vtf", "shard.tga"};
    }
    FxFileDesc file = fxMeshParticleFile(slots, dust);
    FxBasePart& b = file.base;
    b.name = "debris";
    setVector(b.velocity, 0.0f, 12.0f, 0.0f);
    b.speed = 12.0f;
    b.particleLifetime = 4.0f;
    b.velocitySpread = 0.6f;
    return file;
}

// A level ring that grows from the player's feet and fades.
FxFileDesc waveFile() {
    FxFileDesc file = fxShockwaveFile("shochwave_pion_1.ase");
    FxBasePart& b = file.base;
    b.name = "wave";
    b.orientationFlags = 0;
    b.sizeMode = 1;
    b.particleSize = 40.0f;
    b.particleLifetime = 3.0f;
    b.emissionInterval = 10;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    return file;
}

// Pale blue forks struck from the player up and to the right, each gone in less than half a second.
FxFileDesc lightningFile() {
    FxFileDesc file = fxLightningFile();
    FxBasePart& b = file.base;
    b.name = "lightning";
    b.particleLifetime = 0.4f;
    b.particleSize = 4.0f;
    b.colour = 0xFFC0D0FF;
    return file;
}

// A rope from the player to a point swaying beside it.
FxFileDesc ropeFile() {
    FxFileDesc file = fxRopeFile(0.15f);
    FxBasePart& b = file.base;
    b.name = "rope";
    b.particleSize = 3.0f;
    // The rope's particle outlives its life; a long one keeps it from fading.
    b.particleLifetime = 1000.0f;
    return file;
}

// Cyan rings strung across the view at once, sparks thrown from the start.
FxFileDesc boltFile() {
    FxFileDesc file = fxBoltFile();
    file.base.name = "bolt";
    FxBasePart& rings = file.children[0].base;
    rings.name = "boltrings";
    rings.particleLifetime = 1.0f;
    rings.particleSize = 12.0f;
    rings.colour = 0xFF60FFFF;
    FxBasePart& sparks = file.children[1].base;
    sparks.name = "boltsparks";
    sparks.particleLifetime = 1.0f;
    sparks.particleSize = 1.0f;
    return file;
}

// Golden rings rising off the ground round the player.
FxFileDesc haloFile() {
    FxFileDesc file = fxFlatRingsFile(1);
    FxBasePart& b = file.base;
    b.name = "halo";
    b.particlesPerEmission = 1;
    b.emissionInterval = 5;
    b.particleSize = 40.0f;
    b.colour = 0xFFFFC040;
    setVector(b.velocity, 0.0f, 1.0f, 0.0f);
    b.speed = 1.0f;
    return file;
}

// Bursts of a turning ring sector, one every ten ticks.
FxFileDesc sectorFile() {
    FxRingMeshSettings sector = fxRingSectorSettings();
    sector.arc = 2.0f;
    FxFileDesc file = fxRingMeshFile(sector);
    FxBasePart& b = file.base;
    b.name = "sector";
    b.particlesPerEmission = 1;
    b.emissionInterval = 10;
    b.particleSize = 30.0f;
    b.particleLifetime = 1.5f;
    b.velocitySpread = 1.0f;
    b.colour = 0xFF80A0FF;
    return file;
}

// An orange ribbon behind a blade swung round the player.
FxFileDesc trailFile() {
    FxFileDesc file = fxTrailFile();
    file.base.name = "trail";
    file.base.colour = 0xFFFF8040;
    return file;
}

// The showcase's bolt shot: the bolt's rings, each lasting half a second.
FxFileDesc boltShotFile() {
    FxFileDesc file = boltFile();
    file.base.name = "boltshot";
    file.children[0].base.particleLifetime = 0.5f;
    file.children[0].base.colour = 0xFFFFE080;
    return file;
}

// Three shards of different lengths, each a small irregular tetrahedron.
std::vector<DemoEntry> debrisMeshes() {
    const std::string texture = "shard.tga";
    std::vector<DemoEntry> meshes;
    for (int variant = 0; variant < 3; ++variant) {
        meshes.push_back({"FXResource\\msh\\shard" + std::to_string(variant + 1) + ".vtf",
                          encodeVtf(fxShardShape(variant), &texture)});
    }
    return meshes;
}

struct NamedEffect {
    const char* name;
    FxFileDesc (*make)();
};
constexpr NamedEffect kNamedEffects[] = {
    {"rain", rainFile},         {"fire", fireFile},           {"flare", flareFile},
    {"fountain", fountainFile}, {"greeting", greetingFile},   {"sparks", sparksFile},
    {"spiral", spiralFile},     {"swarm", swarmFile},         {"glow", glowFile},
    {"rings", ringsFile},       {"blood", bloodFile},         {"debris", debrisFile},
    {"wave", waveFile},         {"lightning", lightningFile}, {"rope", ropeFile},
    {"bolt", boltFile},         {"halo", haloFile},           {"sector", sectorFile},
    {"trail", trailFile},
};

} // namespace

FxFileDesc demoShowcaseEffectFile(const std::string& name) {
    for (const NamedEffect& effect : kNamedEffects) {
        if (name == effect.name) {
            return effect.make();
        }
    }
    return FxFileDesc{};
}

std::vector<DemoEntry> demoEffectEntries() {
    std::vector<DemoEntry> entries = {
        {"Textures\\fire_08.bmp", encodeBmp(flamePicture())},
        {"Textures\\flare magico 128.bmp", encodeBmp(flarePicture())},
        {"Textures\\water.bmp", encodeBmp(waterPicture())},
        {"Textures\\kroplica_04_alfa_2.tga", encodeTga(dropPicture())},
        {"Textures\\krolewna_sniezynka_01_alfa.tga", encodeTga(flakePicture())},
        {"Textures\\plumek_02.tga", encodeTga(splashPicture())},
        {"Textures\\bielizna.tga", encodeTga(glowPicture())},
        {"FXPresets\\rain.pep", encodeFxFile(rainFile())},
        {"FXPresets\\showcase\\fire.pep", encodeFxFile(fireFile())},
        {"FXPresets\\showcase\\fire.pep._s_", fxCompanionText("fire.wav")},
        {"FXPresets\\showcase\\flare.pep", encodeFxFile(flareFile())},
        {"FXPresets\\showcase\\fountain.pep", encodeFxFile(fountainFile())},
        {"FXPresets\\showcase\\greeting.pep", encodeFxFile(greetingFile())},
        {"FXPresets\\showcase\\sparks.pep", encodeFxFile(sparksFile())},
        {"FXPresets\\showcase\\spiral.pep", encodeFxFile(spiralFile())},
        {"FXPresets\\showcase\\swarm.pep", encodeFxFile(swarmFile())},
        {"Textures\\blah.tga", encodeTga(bloodPicture())},
        {"Textures\\pff.tga", encodeTga(shockPicture())},
        {"Textures\\star.tga", encodeTga(starPicture())},
        {"Textures\\shard.tga", encodeTga(shardPicture())},
        {"FXResource\\msh\\geosphere.vtf", encodeVtf(fxSphereShape(12, 16), nullptr)},
        {"FXPresets\\showcase\\glow.pep", encodeFxFile(glowFile())},
        {"FXPresets\\showcase\\rings.pep", encodeFxFile(ringsFile())},
        {"FXPresets\\showcase\\blood.pep", encodeFxFile(bloodFile())},
        {"FXPresets\\showcase\\debris.pep", encodeFxFile(debrisFile())},
        {"FXPresets\\showcase\\wave.pep", encodeFxFile(waveFile())},
        {"Textures\\blysk_a_wica_01.tga", encodeTga(bandPicture())},
        {"Textures\\bluk.tga", encodeTga(ropePicture())},
        {"Textures\\biale_koleczko_numer_9.tga", encodeTga(whiteRingPicture())},
        {"Textures\\kroplica_03.tga", encodeTga(dropPicture())},
        {"FXPresets\\showcase\\lightning.pep", encodeFxFile(lightningFile())},
        {"FXPresets\\showcase\\rope.pep", encodeFxFile(ropeFile())},
        {"FXPresets\\showcase\\bolt.pep", encodeFxFile(boltFile())},
        {"FXPresets\\showcase\\halo.pep", encodeFxFile(haloFile())},
        {"FXPresets\\showcase\\sector.pep", encodeFxFile(sectorFile())},
        {"FXPresets\\showcase\\trail.pep", encodeFxFile(trailFile())},
    };
    for (DemoEntry& mesh : debrisMeshes()) {
        entries.push_back(std::move(mesh));
    }
    return entries;
}

std::vector<DemoEntry> demoEffectLooseFiles() {
    // The table's directories lie under its main directory.
    const LogicInfoWriter info = demoLogicInfo();
    std::string presets = info.Path("MainDirectory") + info.Path("FXDirectory");
    std::replace(presets.begin(), presets.end(), '\\', '/');
    const std::string text = fxPresetsText({{demo::kFxPresetAmbientWater, "ambient_water.pep"},
                                            {demo::kFxPresetSharedShot, "shared_shot.pep"},
                                            {demo::kFxPresetAmbientPoison, "ambient_poison.pep"},
                                            {demo::kFxPresetBoltShot, "bolt_shot.pep"}});
    return {{"fxresource/msh/shochwave_pion_1.ase", textBytes(aseText(fxFlatRingShape(0.6f, 1.0f, 24)))},
            {presets + "fxpresets.txt", textBytes(text)},
            {presets + "ambient_water.pep", encodeFxFile(ambientWaterFile())},
            {presets + "shared_shot.pep", encodeFxFile(sparksFile())},
            {presets + "ambient_poison.pep", encodeFxFile(ambientPoisonFile())},
            {presets + "bolt_shot.pep", encodeFxFile(boltShotFile())}};
}

std::vector<DemoEntry> demoEffectSounds() {
    return {{"mfx\\fire.wav", makeCrackleWave(1500)}};
}
