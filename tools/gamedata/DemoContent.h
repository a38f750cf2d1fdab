#pragma once
// The ids and places of the demo game that our data writers, the demo game directory and the test
// server share. Every writer and scenario takes its ids from here, so the client, its data and the
// server agree. Sections grow with the data each part of the game adds.

#include <cstdint>

namespace demo {

// Effect presets of "fxpresets.txt" in the "FXDirectory" data directory: 2 is the player logic's shared
// shot; the showcase fires the bolt shot along a stand-in projectile. The ambient effects over water,
// heat and gas faces take the presets numbered by their ground kind: 1, 2 (the shared shot's sparks)
// and 3.
constexpr int32_t kFxPresetAmbientWater = 1;
constexpr int32_t kFxPresetSharedShot = 2;
constexpr int32_t kFxPresetAmbientFire = kFxPresetSharedShot;
constexpr int32_t kFxPresetAmbientPoison = 3;
constexpr int32_t kFxPresetBoltShot = 120;

// Compound effects of "cfx.dat": every demo creature's list ("<mesh name>.bfx": the races' and the
// wolves' projects with "bfx" in place of "prj") names the level rise and the consumable, which the game
// logic starts by these ids; the showcase's list "showcase.bfx" names them all and the showcase starts
// them in this order.
constexpr int32_t kCfxLevelUp = 5555;
constexpr int32_t kCfxConsumable = 7777;
constexpr int32_t kCfxSwordHit = 8001;
constexpr int32_t kCfxFireball = 8002;
constexpr int32_t kCfxLightning = 8003;
constexpr int32_t kCfxRainCloud = 8004;
constexpr int32_t kCfxSnowFlurry = 8005;
constexpr int32_t kCfxSwarm = 8006;
constexpr int32_t kCfxShowcaseOrder[] = {kCfxLevelUp,   kCfxConsumable, kCfxSwordHit,   kCfxFireball,
                                         kCfxLightning, kCfxRainCloud,  kCfxSnowFlurry, kCfxSwarm};
constexpr const char* kCfxShowcaseList = "showcase.bfx";

// The showcase's arm: a skeleton of three bones one after the other along x (shoulder, elbow, hand) in
// the game archive, swinging once a second (one frame a millisecond), whose hand carries a fire and whose
// blade, a segment in the hand's space, leaves a trail; their settings are FX files under "FXPresets\".
constexpr const char* kArmSkeleton = "showcase\\arm.bns";
constexpr const char* kArmHandBone = "hand";
constexpr int32_t kArmSwingFrames = 1001;
constexpr float kArmBlade[2][3] = {{0.1f, 0.0f, 0.0f}, {1.3f, 0.0f, 0.0f}};
constexpr const char* kArmFire = "FXPresets\\arm_fire.pep";
constexpr const char* kArmTrail = "FXPresets\\arm_trail.pep";

// Creature types: 0 to 15 are player races, 16 and above creature types.
constexpr int32_t kRaceHirudon = 0;
constexpr int32_t kRaceHumanM = 1;
constexpr const char* kRaceNames[] = {"Hirudon", "HumanM"};
constexpr int kPlayerRaceCount = 2;
constexpr int32_t kCreatureWolf = 16;
constexpr int32_t kCreatureGreyWolf = 17;
constexpr int32_t kCreatureBlackWolf = 18;
constexpr int kCreatureTypeCount = 19; // entries of the creature list: types 0 to 18

// The creature projects of the models' project writer, named by the creature list ("CreaturesDirectory"
// then the name), and each type's collision radius and tilt byte.
struct CreatureType {
    int32_t type;
    const char* project;
    int8_t tilt;
    float radius;
};
constexpr CreatureType kCreatureTypes[] = {
    {kRaceHirudon, "hirudon.prj", 0, 0.5f},         {kRaceHumanM, "humanm.prj", 0, 0.5f},
    {kCreatureWolf, "wolf.prj", 1, 0.6f},           {kCreatureGreyWolf, "wolfgrey.prj", 1, 0.7f},
    {kCreatureBlackWolf, "wolfblack.prj", 1, 0.9f},
};
// The body-part models of the player races, "models\<project name without .prj>_<piece>.msh" (the
// directory the races load their part meshes from): the defaults every character wears where nothing
// covers it, two heads and an armour piece over the torso; the heads' texture is
// "<project name without .prj>_head.tga".
constexpr const char* kRacePartDirectory = "models\\";
constexpr const char* kRaceDefaultPieces[] = {"torso", "arms", "hands", "legs", "feet"};
constexpr const char* kRaceHeads[] = {"head1", "head2"};
constexpr const char* kRaceArmour = "armour";

// The list's name for a type without a creature of its own.
constexpr const char* kNoCreature = "none";

// Animation ids of the demo's creature projects (frames are milliseconds).
constexpr int32_t kAnimIdle = 0;
constexpr int32_t kAnimWalk = 1;
constexpr int32_t kAnimRun = 2;
constexpr int32_t kAnimTurn = 3;
constexpr int32_t kAnimAttack = 4;
constexpr int32_t kAnimAttackStrong = 5;
constexpr int32_t kAnimHit = 6;
constexpr int32_t kAnimDie = 7;
constexpr int32_t kAnimGesture = 8;
constexpr int32_t kAnimShoot = 9;
constexpr int32_t kAnimCast = 10;
constexpr int32_t kAnimCombatIdle = 11;

// The action catalogue: every action the handler table gives a handler has a file whose steps name
// the handler index equal to the action number; the first steps of actions 183 to 186 (every model's
// starting instances) exist without a handler. Step ids are action x 16 + step index.
constexpr int32_t kActionApproach = 29; // steps 0 and 1
constexpr int32_t kStepIdle = 0;
constexpr int32_t kStepFall = 16;
constexpr int32_t kStepWalk = 96;
constexpr int32_t kStepRun = 80;
constexpr int32_t kStepWalkBack = 144;
constexpr int32_t kStepJump = 256;
constexpr int32_t kStepDie = 416;
constexpr int32_t kStepShoutHeard = 576; // no cooldown, no cost
constexpr int32_t kStepSayHeard = 592;   // no cooldown, no cost
constexpr int32_t kStepUseStructure = 640;
constexpr int32_t kStepIntroduce = 720;
constexpr int32_t kStepEnterGame = 736;
constexpr int32_t kStepSelectCharacter = 752;
constexpr int32_t kStepMeleeAttack = 64 * 16;
constexpr int32_t kStepBladeAttack = 70 * 16;  // the demo character's blow with its sword
constexpr int32_t kStepDrinkPotion = 237 * 16; // a health potion drunk from the belt (Survival)
// The melee skill attacks of every fighting sub-skill are actions 64 to 116.
constexpr int32_t kFirstMeleeAction = 64;
constexpr int32_t kLastMeleeAction = 116;
constexpr int32_t kStepWave = 256 * 16; // a gesture with a text
constexpr int32_t kStepSectorQuery = 7536;
constexpr int32_t kStepCombatStance = 476 * 16;
constexpr int32_t kStepEnterCombat = 7680;
constexpr int32_t kStepEnterTavern = 7872;
constexpr int32_t kStepMembershipAck = 7984;
constexpr const char* kWaveText = "%You wave.%&* waves at you.&";

// Skills 0 to 7 ("<SkillsDirectory><id + 1>.skl") and their sub-skills ("<SubSkillsDirectory><index +
// 1>.ssl"). Skill 0 holds the moves, gestures and the steps of the network that every race has; 3 to 7
// are the fighting skills, their sub-skills tied to a weapon's item category and kind.
constexpr int32_t kSkillBasic = 0;
constexpr int32_t kSkillSurvival = 1;
constexpr int32_t kSkillSpells = 2;
constexpr int32_t kSkillHandToHand = 3;
constexpr int32_t kSkillLightWeapon = 4;
constexpr int32_t kSkillHeavyWeapon = 5;
constexpr int32_t kSkillDualWeapon = 6;
constexpr int32_t kSkillRangedWeapon = 7;
constexpr int32_t kSkillCount = 8;
constexpr int32_t kSubSkillCount = 9;
// Item category 0 (weapons) and the weapon kinds of the fighting skills.
// The hands choose the fighting skill: one blade Light Weapon, a blade in each hand Dual Weapon, a heavy
// weapon Heavy Weapon, none Hand To Hand.
constexpr int32_t kWeaponKindBlade = 0;  // sword, dagger: Light Weapon, two of them Dual Weapon
constexpr int32_t kWeaponKindHeavy = 1;  // two-handed axe: Heavy Weapon
constexpr int32_t kWeaponKindFist = 2;   // Hand To Hand
constexpr int32_t kWeaponKindRanged = 4; // bow: Ranged Weapon
constexpr uint8_t kNoItemKind = 255;     // sub-skills that go with no thing

// Item presets ("<ThingPresetsDirectory><id>.eqp").
constexpr int32_t kPresetPile = 1;     // the sentinel thing of item holders
constexpr int32_t kPresetNothing = 16; // the sentinel thing of the worn and carried things
constexpr int32_t kPresetSword = 100;
constexpr int32_t kPresetDagger = 101;
constexpr int32_t kPresetAxe = 102;
constexpr int32_t kPresetBow = 103;
constexpr int32_t kPresetArrows = 104;
constexpr int32_t kPresetLeatherArmour = 105;
constexpr int32_t kPresetHelmet = 106;
constexpr int32_t kPresetHealthPotion = 107;
constexpr int32_t kPresetShield = 108; // repairable
constexpr int32_t kPresetBadge = 109;  // fixed
constexpr int32_t kPresetRing = 110;   // the compass (step 511 << 4) and the world map (503 << 4) while worn
constexpr int32_t kAmmunitionSlot = 44;
// The map features' steps: 511 the compass (feature 1), 503 the world map (feature 2).
constexpr int32_t kStepMapFeature = 511 * 16;
constexpr int32_t kStepWorldMapFeature = 503 * 16;

// Model presets of the creatures ("<ModelPresetsDirectory><index + 1>.acp", their number in
// "ModelPresetsInfo"): file 1 is the default, files 2 to 4 the wolves under their creature types.
constexpr int32_t kModelPresetWolf = kCreatureWolf;
constexpr int32_t kModelPresetGreyWolf = kCreatureGreyWolf;
constexpr int32_t kModelPresetBlackWolf = kCreatureBlackWolf;
constexpr int32_t kModelPresetCount = 3;

// Texture numbers of "texture.idx" that the player races' part meshes take (see kTextures).
constexpr int32_t kTextureHirudonSkin = 6;
constexpr int32_t kTextureHirudonCloth = 7;
constexpr int32_t kTextureHirudonHead = 8;
constexpr int32_t kTextureHumanMSkin = 9;
constexpr int32_t kTextureHumanMCloth = 10;
constexpr int32_t kTextureHumanMHead = 11;

// Mesh numbers of the mesh index ("mesh.idx" record n), their paths in "archive.dat" without ".msh",
// whether a record is a race head (byte 120 = 2), and the texture numbers its first two materials take in
// every skin variant (0: none).
struct MeshEntry {
    int32_t number;
    const char* path;
    bool head;
    int32_t skin = 0;
    int32_t cloth = 0;
};
constexpr int32_t kMeshHumanoid = 1; // also the mesh cache's sentinel
constexpr int32_t kMeshSword = 2;
constexpr int32_t kMeshDagger = 3;
constexpr int32_t kMeshAxe = 4;
constexpr int32_t kMeshBow = 5;
constexpr int32_t kMeshArrow = 6;
constexpr int32_t kMeshPile = 7;
// "marker.txt" in the game directory names the marker models of the piles on the ground; a pile takes
// the one of the marker index the server's update gives it: a heap of things or a corpse.
constexpr const char* kMarkerFile = "marker.txt";
constexpr uint8_t kMarkerPile = 0;
constexpr uint8_t kMarkerCorpse = 1;
constexpr const char* kMarkerModels[] = {"models\\pile.msh", "models\\corpse.msh"};

// The part meshes of a player race, the records its race file names: its default pieces, then its heads
// (kRaceDefaultPieces then kRaceHeads, the paths "models\<stem>_<piece>").
constexpr int32_t kRacePartMeshCount = 7;
constexpr int32_t kMeshHirudonParts = 8;
constexpr int32_t kMeshHumanMParts = kMeshHirudonParts + kRacePartMeshCount;
constexpr MeshEntry kMeshes[] = {
    {kMeshHumanoid, "models\\humanoid", false},
    {kMeshSword, "models\\sword", false},
    {kMeshDagger, "models\\dagger", false},
    {kMeshAxe, "models\\axe", false},
    {kMeshBow, "models\\bow", false},
    {kMeshArrow, "models\\arrow", false},
    {kMeshPile, "models\\pile", false},
    {kMeshHirudonParts, "models\\hirudon_torso", false, kTextureHirudonSkin, kTextureHirudonCloth},
    {kMeshHirudonParts + 1, "models\\hirudon_arms", false, kTextureHirudonSkin, kTextureHirudonCloth},
    {kMeshHirudonParts + 2, "models\\hirudon_hands", false, kTextureHirudonSkin, kTextureHirudonCloth},
    {kMeshHirudonParts + 3, "models\\hirudon_legs", false, kTextureHirudonSkin, kTextureHirudonCloth},
    {kMeshHirudonParts + 4, "models\\hirudon_feet", false, kTextureHirudonSkin, kTextureHirudonCloth},
    {kMeshHirudonParts + 5, "models\\hirudon_head1", true, kTextureHirudonHead, kTextureHirudonCloth},
    {kMeshHirudonParts + 6, "models\\hirudon_head2", true, kTextureHirudonHead, kTextureHirudonCloth},
    {kMeshHumanMParts, "models\\humanm_torso", false, kTextureHumanMSkin, kTextureHumanMCloth},
    {kMeshHumanMParts + 1, "models\\humanm_arms", false, kTextureHumanMSkin, kTextureHumanMCloth},
    {kMeshHumanMParts + 2, "models\\humanm_hands", false, kTextureHumanMSkin, kTextureHumanMCloth},
    {kMeshHumanMParts + 3, "models\\humanm_legs", false, kTextureHumanMSkin, kTextureHumanMCloth},
    {kMeshHumanMParts + 4, "models\\humanm_feet", false, kTextureHumanMSkin, kTextureHumanMCloth},
    {kMeshHumanMParts + 5, "models\\humanm_head1", true, kTextureHumanMHead, kTextureHumanMCloth},
    {kMeshHumanMParts + 6, "models\\humanm_head2", true, kTextureHumanMHead, kTextureHumanMCloth},
};

// Texture numbers of "texture.idx" (the texture manager loads "Textures\<name>.tga").
struct NamedRecord {
    int32_t number;
    const char* name;
};
constexpr int32_t kTextureHoloShop = 1;
constexpr int32_t kTextureHoloTavern = 2;
constexpr int32_t kTextureHoloKiosk = 3;
constexpr int32_t kTextureWolf = 4;
constexpr int32_t kTextureSword = 5;
// A hologram texture's name is "holo_NN_label": the sector grid turns NN into the hologram index NN - 1.
constexpr NamedRecord kTextures[] = {
    {kTextureHoloShop, "holo_02_shop"},
    {kTextureHoloTavern, "holo_03_tavern"},
    {kTextureHoloKiosk, "holo_04_kiosk"},
    {kTextureWolf, "wolf"},
    {kTextureSword, "sword"},
    {kTextureHirudonSkin, "hirudon_skin"},
    {kTextureHirudonCloth, "hirudon_cloth"},
    {kTextureHirudonHead, "hirudon_head"},
    {kTextureHumanMSkin, "humanm_skin"},
    {kTextureHumanMCloth, "humanm_cloth"},
    {kTextureHumanMHead, "humanm_head"},
};
constexpr int32_t kHologramShop = 1;
constexpr int32_t kHologramTavern = 2;

// Icon numbers of "icon.idx": a record's name is the picture's file name without ".tga" (the list views
// load "<IconsDirectory><name>.tga", the selection views "<name>.tga"; the texture manager finds both as
// "Textures\<name>.tga", data/ui/icons.uipictures). A skill's icon is the record of its id (records 0 to
// 7; the index has no record 0, and skill 0 is never listed), records 8 to 10 are none, the things'
// icons follow from 11, then the Blades steps' (actions 70 to 74), the shop's and the tavern's, and the
// other steps' (kStepLooks).
constexpr int32_t kIconSword = 11;
constexpr int32_t kIconDagger = 12;
constexpr int32_t kIconAxe = 13;
constexpr int32_t kIconBow = 14;
constexpr int32_t kIconArrows = 15;
constexpr int32_t kIconLeatherArmour = 16;
constexpr int32_t kIconHelmet = 17;
constexpr int32_t kIconHealthPotion = 18;
constexpr int32_t kIconRing = 19;
// The icon of every step without one of its own.
constexpr int32_t kIconSkill = 20;
// The Blades steps, actions 70 to 74, and their names (a name may begin with "@").
constexpr int32_t kFirstBladeAction = 70;
constexpr int kBladeSteps = 5;
constexpr int32_t kIconFirstBladeStep = 21;
constexpr const char* kBladeStepNames[kBladeSteps] = {"hew", "lunge", "riposte", "@fast strike", "whirl"};
constexpr int32_t kIconShop = 26;
constexpr int32_t kIconTavern = 27;
// The other steps a character of the demo can hold, each with an icon and a name of its own (the skills
// lists show the name as the icon's tooltip): Survival's (actions 237, 238 and 504, listed in that order
// from the bottom up: equal thresholds list the larger icon first) and Fists' (actions 64 to 68).
struct StepLook {
    int32_t action;
    int32_t icon;
    const char* name;
};
constexpr int32_t kIconDrinkPotion = 28;
constexpr int32_t kIconGivePotion = 29;
constexpr int32_t kIconLoadArrows = 30;
constexpr int32_t kIconFirstFistStep = 31;
constexpr StepLook kStepLooks[] = {
    {237, kIconDrinkPotion, "drink potion"}, {238, kIconGivePotion, "give potion"},
    {504, kIconLoadArrows, "load arrows"},   {64, kIconFirstFistStep, "jab"},
    {65, kIconFirstFistStep + 1, "hook"},    {66, kIconFirstFistStep + 2, "uppercut"},
    {67, kIconFirstFistStep + 3, "elbow"},   {68, kIconFirstFistStep + 4, "haymaker"},
};
// A step threshold that no character of the demo reaches: the creatures' own attacks in Survival.
constexpr int32_t kThresholdNever = 99;
constexpr NamedRecord kIcons[] = {
    {kSkillSurvival, "icon_skill_survival"},
    {kSkillSpells, "icon_skill_spells"},
    {kSkillHandToHand, "icon_skill_hand_to_hand"},
    {kSkillLightWeapon, "icon_skill_light_weapon"},
    {kSkillHeavyWeapon, "icon_skill_heavy_weapon"},
    {kSkillDualWeapon, "icon_skill_dual_weapon"},
    {kSkillRangedWeapon, "icon_skill_ranged_weapon"},
    {kIconSword, "icon_sword"},
    {kIconDagger, "icon_dagger"},
    {kIconAxe, "icon_axe"},
    {kIconBow, "icon_bow"},
    {kIconArrows, "icon_arrows"},
    {kIconLeatherArmour, "icon_leather_armour"},
    {kIconHelmet, "icon_helmet"},
    {kIconHealthPotion, "icon_health_potion"},
    {kIconRing, "icon_ring"},
    {kIconSkill, "icon_skill"},
    {kIconFirstBladeStep, "icon_blade_hew"},
    {kIconFirstBladeStep + 1, "icon_blade_lunge"},
    {kIconFirstBladeStep + 2, "icon_blade_riposte"},
    {kIconFirstBladeStep + 3, "icon_blade_fast_strike"},
    {kIconFirstBladeStep + 4, "icon_blade_whirl"},
    {kIconShop, "icon_shop"},
    {kIconTavern, "icon_tavern"},
    {kIconDrinkPotion, "icon_step_drink_potion"},
    {kIconGivePotion, "icon_step_give_potion"},
    {kIconLoadArrows, "icon_step_load_arrows"},
    {kIconFirstFistStep, "icon_fist_jab"},
    {kIconFirstFistStep + 1, "icon_fist_hook"},
    {kIconFirstFistStep + 2, "icon_fist_uppercut"},
    {kIconFirstFistStep + 3, "icon_fist_elbow"},
    {kIconFirstFistStep + 4, "icon_fist_haymaker"},
};

// Places in the world (x, y, z) on the demo map of 16 x 16 segments of 50 units.
struct Place {
    float x;
    float y;
    float z;
};
constexpr Place kStartPosition{200.0f, 0.0f, 200.0f};
// The height at which the test server puts the demo character at the start position: a little above
// the demo map's rolling hills there (34.02), so that it lands on the ground.
constexpr float kStartGroundHeight = 34.5f;
constexpr Place kTownCentre{200.0f, 0.0f, 200.0f};
constexpr Place kKioskPosition{170.0f, 0.0f, 200.0f};
// The shop's and the tavern's places on the ground there (the demo map's hills: 38.19 and 38.50).
constexpr Place kShopPosition{230.0f, 38.0f, 180.0f};
constexpr Place kTavernPosition{230.0f, 38.5f, 220.0f};
// The kiosks of the world's shops file that stand beside the shop and the tavern.
constexpr Place kShopKioskPosition{237.0f, 0.0f, 180.0f};
constexpr Place kTavernKioskPosition{237.0f, 0.0f, 220.0f};
// A kiosk without a hologram, south of the town centre.
constexpr Place kPlainKioskPosition{200.0f, 0.0f, 170.0f};
// East of the town, where the showcase's K puts its stand-in, looking west over the four kiosks.
constexpr Place kKioskViewPosition{268.0f, 0.0f, 200.0f};

// The balls of the balls file ("BallManager"): the shop's and the tavern's at their positions, and the
// town around its centre: its core zone (type 16), the gate on the east road where the influence starts
// (17) and, further out but still inside the core zone, the road where it fades (18).
struct BallPlace {
    int32_t id;
    int32_t type;
    Place centre;
    float radius;
};
constexpr int32_t kBallTypeBuilding = 1;
constexpr int32_t kBallShop = 1;
constexpr int32_t kBallTavern = 2;
constexpr int32_t kBallTownCore = 3;
constexpr int32_t kBallTownGate = 4;
constexpr int32_t kBallTownRoad = 5;
constexpr BallPlace kBalls[] = {
    {kBallShop, kBallTypeBuilding, kShopPosition, 6.0f},
    {kBallTavern, kBallTypeBuilding, kTavernPosition, 6.0f},
    {kBallTownCore, 16, kTownCentre, 120.0f},
    {kBallTownGate, 17, {290.0f, 0.0f, 200.0f}, 15.0f},
    {kBallTownRoad, 18, {310.0f, 0.0f, 200.0f}, 10.0f},
};
// Outside the town on the east road.
constexpr Place kTownRoadPosition{340.0f, 0.0f, 200.0f};
// The wolves' den by the east road, beyond the town's protection (its core zone ends 120 units from the
// town centre): 18 units north of where the road position puts the player, a little to the left of the
// way a character looks at its start heading, so that the pack is in view on arrival. The test server's
// road pack roams around it.
constexpr Place kWolfDen{344.0f, 0.0f, 182.0f};
// The demo map's segments along each side.
constexpr int kMapSegments = 16;

// The structures the server places at the shop's and the tavern's balls.
constexpr int32_t kStructureShop = 501;
constexpr int32_t kStructureTavern = 502;
constexpr int32_t kStructureTypeShop = 9;
constexpr int32_t kStructureTypeTavern = 11;
constexpr const char* kShopName = "Wolfsbane Outfitters";
constexpr const char* kShopDescription = "Blades, bows and bandages. No refunds.";
constexpr const char* kTavernName = "The Grey Hearth";
constexpr const char* kTavernDescription = "Warm rooms, cold ale, a strongbox under every bed.";

} // namespace demo
