/*
 * Builds the demo's item presets, one PresetFile for each item. Every preset starts from item(),
 * which sets the shared defaults; weapon() adds hand slots and a mesh on top, and demoPresets()
 * fills in what sets each item apart and copies it into the list. Slot masks hold one bit for each
 * slot number, and wherever a mask is set here, the slot field names one of its bits. The id
 * becomes the name of the item's archive file, so ids must not repeat.
 */
#include "tools/gamedata/DemoItems.h"

#include "tools/gamedata/DemoContent.h"

namespace {

// Bit n stands for slot n: 0x400 is 1 << 10 and 0x800 is 1 << 11. The one-handed mask comes to
// 0xC00 and the two-handed one to 0x1C00.
constexpr uint16_t kHandSlot10 = 0x400;
constexpr uint16_t kHandSlot11 = 0x800;
constexpr uint16_t kOneHanded = kHandSlot10 | kHandSlot11; // either hand: the slot asked for
constexpr uint16_t kTwoHanded = 0x1000 | kHandSlot10 | kHandSlot11;
constexpr uint8_t kPlayerRaceClasses = 0x03; // class bits of races 0 and 1
constexpr uint8_t kRepairable = 0x01;
constexpr uint8_t kFixed = 0x01;

// Indexes into a preset's attributes: the order decides which attribute a value lands in.
enum Attribute { kStr, kDex, kCon, kPer, kInt, kWil, kCha };
// Indexes into armourByPart, a numbering apart from the slots: the torso is part 1, while the
// leather armour's mask 0x004C has no bit 1.
enum ArmourPart { kHead, kTorso, kRightArm, kLeftArm, kRightHand, kLeftHand, kLegs, kFeet };

PresetFile item(int32_t id, const char* name, int32_t category, int32_t kind, float price) {
    PresetFile preset;
    preset.id = id;
    preset.name = name;
    preset.category = category;
    preset.kind = kind;
    preset.price = price;
    preset.classMask = kPlayerRaceClasses;
    preset.durability = 100.0f;
    preset.wearFactor = 0.01f;
    // Both slots stay at -1 unless a caller sets them, as with the pile.
    preset.slot = -1;
    preset.altSlot = -1;
    return preset;
}

// A weapon held in the hands: its effect is the mesh it is drawn with. A one-handed weapon goes into
// the right hand (10), or the left (11) while the right holds another.
PresetFile weapon(int32_t id, const char* name, int32_t kind, uint16_t mask, int32_t mesh, float price) {
    PresetFile preset = item(id, name, 0, kind, price);
    preset.slotMask = mask;
    preset.slot = 10;
    // The test is for equality because kTwoHanded holds the same two hand bits: a bit test would
    // give the axe and the bow slot 11 as well.
    preset.altSlot = mask == kOneHanded ? 11 : 0;
    // Each weapon made here takes the sword's texture record, whichever mesh it is given.
    preset.effects.push_back({mesh, 0xFF, {demo::kTextureSword, 0, 0, 0}});
    return preset;
}

} // namespace

std::vector<PresetFile> demoPresets() {
    std::vector<PresetFile> presets;
    presets.push_back(item(demo::kPresetPile, "Pile", 2, 0, 0.0f));
    presets.push_back(item(demo::kPresetNothing, "Nothing", 2, 0, 0.0f));

    PresetFile sword =
        weapon(demo::kPresetSword, "Sword", demo::kWeaponKindBlade, kOneHanded, demo::kMeshSword, 120.0f);
    sword.icon = demo::kIconSword;
    sword.weight = 8;
    sword.requiredLevel = 1;
    sword.attributes[kStr] = {1.0f, 2, 9.0f};
    sword.weaponValue1 = 5.0f;
    sword.weaponValue2 = 1.2f;
    // Item texts here open with @ and the name, mark each paragraph with # and a number, and close
    // with $.
    sword.text = "@Sword\n#0A plain steel sword.\n#1A plain steel sword, well balanced in a trained hand.$";
    presets.push_back(sword);

    PresetFile dagger =
        weapon(demo::kPresetDagger, "Dagger", demo::kWeaponKindBlade, kOneHanded, demo::kMeshDagger, 40.0f);
    dagger.icon = demo::kIconDagger;
    dagger.weight = 3;
    dagger.attributes[kDex] = {1.0f, 1, 9.0f};
    dagger.weaponValue1 = 2.5f;
    dagger.weaponValue2 = 1.0f;
    dagger.text = "@Dagger\n#0A short blade, quick in close quarters.$";
    presets.push_back(dagger);

    PresetFile axe = weapon(demo::kPresetAxe, "Two-handed Axe", demo::kWeaponKindHeavy, kTwoHanded,
                            demo::kMeshAxe, 200.0f);
    axe.icon = demo::kIconAxe;
    axe.weight = 15;
    axe.requiredLevel = 2;
    axe.attributes[kStr] = {2.0f, 3, 12.0f};
    axe.weaponValue1 = 9.0f;
    axe.weaponValue2 = 1.5f;
    axe.text = "@Two-handed Axe\n#0A heavy axe that needs both hands.$";
    presets.push_back(axe);

    PresetFile bow =
        weapon(demo::kPresetBow, "Bow", demo::kWeaponKindRanged, kTwoHanded, demo::kMeshBow, 150.0f);
    bow.icon = demo::kIconBow;
    bow.weight = 5;
    bow.attributes[kPer] = {1.0f, 2, 10.0f};
    bow.weaponValue1 = 4.0f;
    bow.weaponValue2 = 1.1f;
    bow.text = "@Bow\n#0A hunting bow of yew.$";
    presets.push_back(bow);

    // Arrows are built with item(), not weapon(), so they get no mesh effect and no hand slot, but
    // they carry the same kind as the bow.
    PresetFile arrows = item(demo::kPresetArrows, "Arrows", 2, demo::kWeaponKindRanged, 2.0f);
    arrows.icon = demo::kIconArrows;
    arrows.slot = demo::kAmmunitionSlot;
    arrows.weight = 1;
    arrows.useCost = 0.05f; // twenty arrows to a full bundle
    arrows.text = "@Arrows\n#0A bundle of twenty arrows.$";
    presets.push_back(arrows);

    PresetFile armour = item(demo::kPresetLeatherArmour, "Leather Armour", 1, 0, 80.0f);
    armour.icon = demo::kIconLeatherArmour;
    // 0x004C is 0x40 + 0x08 + 0x04, so bits 6, 3 and 2; the slot below is the highest of them.
    armour.slotMask = 0x004C; // both arms and the torso
    armour.slot = 6;
    armour.weight = 10;
    armour.requiredLevel = 2;
    armour.attributes[kStr] = {0.0f, 0, 10.0f};
    armour.armour = {5.0f, 2, 0.0f};
    armour.armourByPart[kTorso] = 60.0f;
    armour.armourByPart[kRightArm] = 30.0f;
    armour.armourByPart[kLeftArm] = 30.0f;
    armour.repairFlags = kRepairable;
    armour.extras[0] = {0.5f, 1, 15}; // stab protection
    armour.text = "@Leather Armour\n#0Hardened leather over the torso and the arms.$";
    presets.push_back(armour);

    PresetFile helmet = item(demo::kPresetHelmet, "Helmet", 1, 1, 35.0f);
    helmet.icon = demo::kIconHelmet;
    helmet.slotMask = 0x0001;
    helmet.slot = 0;
    helmet.weight = 4;
    helmet.attributes[kCon] = {0.0f, 0, 9.0f};
    helmet.armour = {3.0f, 1, 0.0f};
    helmet.armourByPart[kHead] = 80.0f;
    helmet.text = "@Helmet\n#0A leather cap with iron bands.$";
    presets.push_back(helmet);

    PresetFile potion = item(demo::kPresetHealthPotion, "Health Potion", 4, 1, 15.0f);
    potion.icon = demo::kIconHealthPotion;
    potion.slot = 12;
    potion.weight = 1;
    potion.amount = 30.0f;
    // A quarter of the flask for each draught, 1 / 0.25 = 4. The text below repeats this and the
    // amount of 30, so change them together.
    potion.useCost = 0.25f;
    potion.text = "@Health Potion\n#0Restores 30 health; four draughts to a flask.$";
    presets.push_back(potion);

    PresetFile shield = item(demo::kPresetShield, "Iron Shield", 1, 2, 60.0f);
    // One bit only, and altSlot stays -1, so the shield has slot 11 and no second choice.
    shield.slotMask = kHandSlot11;
    shield.slot = 11;
    shield.weight = 9;
    shield.armour = {4.0f, 2, 0.0f};
    shield.armourByPart[kLeftHand] = 50.0f;
    shield.repairFlags = kRepairable;
    presets.push_back(shield);

    PresetFile badge = item(demo::kPresetBadge, "Town Badge", 2, 0, 0.0f);
    // The badge and the ring, like the arrows and the potion, set a slot but no slotMask.
    badge.slot = 29;
    badge.fixedFlags = kFixed;
    badge.arrivalFlags = 0x04;
    presets.push_back(badge);

    PresetFile ring = item(demo::kPresetRing, "Ring of Sight", 2, 1, 500.0f);
    ring.icon = demo::kIconRing;
    ring.slot = 28;
    ring.onEquipSteps = {demo::kStepMapFeature, demo::kStepWorldMapFeature};
    ring.attributes[kPer] = {2.0f, 4, 0.0f};
    presets.push_back(ring);
    return presets;
}
