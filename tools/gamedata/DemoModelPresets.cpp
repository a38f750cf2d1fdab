/*
 * Builds the demo's creature model presets: a fallback first, then three wolves that wolf() makes
 * from the few values in which they differ. The rest of a wolf, such as its shares and
 * regeneration, is the same for all three, so a change in wolf() reaches each of them.
 */
#include "tools/gamedata/DemoModelPresets.h"

#include "tools/gamedata/DemoContent.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Pair numbers of a model preset's derived stats.
enum Pair {
    kLoad = 0,
    kWalkSpeed = 1,
    kRunSpeed = 2,
    kHealth = 4,
    kHealthRegeneration = 5,
    kPhysicalFatigue = 6,
    kMentalFatigue = 8,
    kTorsoArmour = 11,
    kColdResistance = 16,
    kSlashProtection = 22,
};

struct Wolf {
    int32_t id;
    const char* name;
    float level;
    float health;
    float runSpeed;
    float armour;
};

ModelPresetFile wolf(const Wolf& w) {
    ModelPresetFile preset;
    preset.id = w.id;
    preset.name = w.name;
    const uint8_t shares[7] = {60, 90, 70, 80, 15, 40, 10}; // STR, DEX, CON, PER, INT, WIL, CHA
    std::copy(std::begin(shares), std::end(shares), preset.shares);
    preset.level = w.level;
    preset.levelFactor = 10;
    // The id serves as the race index too, so the two numberings must agree for the wolves.
    preset.raceIndex = w.id;
    preset.pairs[kHealth] = {w.health, 20};
    preset.pairs[kHealthRegeneration] = {0.3f, 0};
    preset.pairs[kPhysicalFatigue] = {80.0f, 10};
    preset.pairs[kMentalFatigue] = {20.0f, 0};
    preset.pairs[kLoad] = {30.0f, 0};
    preset.pairs[kWalkSpeed] = {2.8f, 5};
    preset.pairs[kRunSpeed] = {w.runSpeed, 10};
    preset.pairs[kTorsoArmour] = {w.armour, 10};
    preset.pairs[kColdResistance] = {5.0f, 0};
    // Half the torso armour: the grey wolf's 3.0 gives 1.5 and the black wolf's 5.0 gives 2.5.
    preset.pairs[kSlashProtection] = {w.armour * 0.5f, 10};
    preset.textures = {{demo::kTextureWolf, 0, 0, 0}};
    preset.description = std::string("A ") + w.name + " of the hills.";
    return preset;
}

} // namespace

std::vector<ModelPresetFile> demoModelPresets() {
    ModelPresetFile fallback;
    fallback.name = "Creature";
    for (uint8_t& share : fallback.shares) {
        share = 50;
    }
    fallback.level = 1.0f;
    // The archive numbers these files by position from 1, so the fallback becomes 1.acp and the
    // black wolf 4.acp; adding a preset at the end keeps those names.
    return {
        fallback,
        wolf({demo::kModelPresetWolf, "Wolf", 5.0f, 40.0f, 6.0f, 2.0f}),
        wolf({demo::kModelPresetGreyWolf, "Grey Wolf", 8.0f, 60.0f, 6.5f, 3.0f}),
        wolf({demo::kModelPresetBlackWolf, "Black Wolf", 12.0f, 90.0f, 7.0f, 5.0f}),
    };
}
