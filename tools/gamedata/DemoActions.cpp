/*
 * Builds the demo's action files in memory, one for each number from 0 to 511 that passes the
 * handler check. A number is first sorted into a family by ranges, and the family then sets the
 * animation rows, cooldown, costs and parameters. Single actions are adjusted after that, so the
 * family gives the defaults and the number has the last word. No state is kept between calls, and
 * the result is ordered by action number.
 */
#include "tools/gamedata/DemoActions.h"

#include "tools/gamedata/DemoContent.h"

#include <initializer_list>
#include <utility>

namespace {

struct Range {
    int first;
    int last;
};

// Both ends of a range count, so a single number is written as {n, n}.
bool inRanges(int number, std::initializer_list<Range> ranges) {
    for (const Range& range : ranges) {
        if (number >= range.first && number <= range.last) {
            return true;
        }
    }
    return false;
}

// The handler indexes that the table leaves empty.
bool hasNoHandler(int number) {
    return inRanges(number, {{31, 31},
                             {117, 126},
                             {128, 137},
                             {170, 190},
                             {215, 226},
                             {255, 255},
                             {303, 339},
                             {381, 381},
                             {396, 396},
                             {443, 443},
                             {505, 505}});
}

// These four lie inside the gap 170 to 190 of hasNoHandler, so demoActions has to ask both
// questions; without this exception they would get no file. No range of familyOf names them, so
// they become Other, with the idle animation and a cooldown of 0.5.
bool isStartingAction(int number) {
    return number >= 183 && number <= 186;
}

enum class Family {
    Idle,
    Walk,
    Run,
    Turn,
    Fall,
    Death,
    Chat,
    Melee,
    Reach,
    Simple,
    Gesture,
    Spell,
    Ranged,
    Stance,
    Other
};

// The first test that matches wins, so the order of the tests is part of the table. A number
// outside all ranges, such as 237 or 504, ends as Other and takes its icon and name from lookOf
// later.
Family familyOf(int number) {
    if (number == 0) {
        return Family::Idle;
    }
    if (inRanges(number, {{5, 5}, {21, 25}})) {
        return Family::Run;
    }
    if (inRanges(number, {{7, 8}, {18, 18}, {63, 63}})) {
        return Family::Turn;
    }
    if (inRanges(number, {{1, 1}, {4, 4}, {14, 16}, {19, 20}})) {
        return Family::Fall;
    }
    if (inRanges(number, {{26, 28}})) {
        return Family::Death;
    }
    // This range overlaps the ones above and takes what they leave, such as 6, 9 and 29. Placed
    // earlier it would swallow the Run, Turn, Fall and Death numbers from 2 up.
    if (inRanges(number, {{2, 30}})) {
        return Family::Walk;
    }
    if (inRanges(number, {{32, 37}, {493, 501}})) {
        return Family::Chat;
    }
    if (inRanges(number, {{64, 116}, {141, 169}, {349, 373}, {376, 380}})) {
        return Family::Melee;
    }
    if (inRanges(number, {{227, 236}, {239, 254}, {340, 348}, {374, 375}})) {
        return Family::Reach;
    }
    if (inRanges(number, {{138, 140}, {191, 214}, {382, 395}, {397, 442}, {444, 448}})) {
        return Family::Simple;
    }
    if (inRanges(number, {{256, 261}, {263, 290}, {292, 292}, {507, 508}})) {
        return Family::Gesture;
    }
    if (inRanges(number, {{262, 262}, {291, 291}, {293, 302}})) {
        return Family::Spell;
    }
    if (inRanges(number, {{449, 455}})) {
        return Family::Ranged;
    }
    if (inRanges(number, {{475, 480}})) {
        return Family::Stance;
    }
    return Family::Other;
}

bool isAttack(Family family) {
    return family == Family::Melee || family == Family::Reach || family == Family::Simple;
}

// The default serves Idle, Fall, Chat and Other. The attack families do not come here, since
// fillRows gives them their two animations itself.
int8_t animationOf(Family family) {
    switch (family) {
    case Family::Walk:
        return demo::kAnimWalk;
    case Family::Run:
        return demo::kAnimRun;
    case Family::Turn:
        return demo::kAnimTurn;
    case Family::Death:
        return demo::kAnimDie;
    case Family::Gesture:
        return demo::kAnimGesture;
    case Family::Spell:
        return demo::kAnimCast;
    case Family::Ranged:
        return demo::kAnimShoot;
    case Family::Stance:
        return demo::kAnimCombatIdle;
    default:
        return demo::kAnimIdle;
    }
}

// Rows of every demo race and creature type: attacks choose between a blow (weight 3) and a strong
// blow (weight 2); everything else has attack type 0 alone.
void fillRows(ActionFile& file, Family family) {
    // The type id is the row index, so rows 0, 1, 16, 17 and 18 are filled and the others stay as
    // ActionFile sets them. A new creature type needs an entry here to get its animations.
    const int32_t types[] = {demo::kRaceHirudon, demo::kRaceHumanM, demo::kCreatureWolf,
                             demo::kCreatureGreyWolf, demo::kCreatureBlackWolf};
    for (int32_t type : types) {
        if (isAttack(family)) {
            file.animation[type][0] = demo::kAnimAttack;
            file.weight[type][0] = 3;
            file.animation[type][1] = demo::kAnimAttackStrong;
            file.weight[type][1] = 2;
        } else {
            file.animation[type][0] = animationOf(family);
            file.weight[type][0] = 2;
        }
    }
}

// These repeat kCfxLevelUp and kCfxConsumable of DemoContent.h as floats, and have to change
// together with them.
constexpr float kTargetSpellEffect = 5555.0f;
constexpr float kCasterSpellEffect = 7777.0f;
constexpr int kActionLaunchGuided = 449;
constexpr int kActionGuideShot = 450;
// No family range holds 456, so its own file is a plain Other step without parameters.
constexpr int kActionShotDoesNothing = 456;
constexpr int kActionEquipAmmunition = 504;

// The guided shot (449) flies at 15 for 4 s and steers (450) toward the target at each of its four
// hits; the ranged attacks (451 to 455) loose three arrows at 60 for the bow, the shared shot riding
// each for a second.
void rangedParams(int number, ActionFileStep& step) {
    const auto sharedShot = static_cast<float>(demo::kFxPresetSharedShot);
    if (number == kActionLaunchGuided) {
        step.Param(52, sharedShot).Param(80, 15.0f).Param(84, 0.5f).Param(88, 4.0f);
        // The shift builds a step id as stepOf does, with step index 0: 456 << 4 is 7296. The
        // arrows below keep a weapon kind at the same offset 92, so what a parameter means depends
        // on the handler.
        step.Param(92, static_cast<float>(kActionShotDoesNothing << 4)).Param(96, 4.0f);
    } else if (number == kActionGuideShot) {
        step.Param(80, 15.0f);
    } else {
        step.Param(52, sharedShot).Param(76, 30.0f).Param(80, 1.0f).Param(84, 1.0f).Param(88, 3.0f);
        step.Param(92, demo::kWeaponKindRanged).Param(96, 1.0f);
    }
}

// The Blades steps (actions 70 to 74) have icons and names of their own.
bool isBladeAction(int number) {
    return number >= demo::kFirstBladeAction && number < demo::kFirstBladeAction + demo::kBladeSteps;
}

// The icon and name of one of the other steps a character can hold, or null.
const demo::StepLook* lookOf(int number) {
    for (const demo::StepLook& look : demo::kStepLooks) {
        if (look.action == number) {
            return &look;
        }
    }
    return nullptr;
}

// The family switch runs first and the checks by number after it, because they overwrite what it
// set: action 64 gets kIconSkill (20) as a Melee step, then its own icon 31 from kStepLooks.
ActionFileStep stepOf(int number, int index, Family family) {
    ActionFileStep step;
    step.handlerIndex = number;
    // Each action owns sixteen ids, so the index has to stay below 16. Action 29 has steps 464 and
    // 465, and action 30 starts at 480.
    step.stepId = number * 16 + index;
    step.cooldown = 0.0f;
    switch (family) {
    case Family::Melee:
    case Family::Reach:
        step.iconIndex = demo::kIconSkill;
        step.cooldown = 1.0f;
        step.physicalCost = 2.0f;
        step.Param(52, 1.0f).Param(56, 10.0f).Param(72, family == Family::Reach ? 3.5f : 2.5f);
        break;
    case Family::Simple:
        step.cooldown = 1.0f;
        step.physicalCost = 1.0f;
        step.Param(72, 2.0f);
        break;
    case Family::Gesture:
        step.cooldown = 1.0f;
        break;
    case Family::Spell:
        step.iconIndex = demo::kIconSkill;
        step.cooldown = 2.0f;
        step.mentalCost = 5.0f;
        // The caster glows with the consumable effect, the target with the level-up effect.
        step.Param(52, 30.0f).Param(92, kTargetSpellEffect).Param(96, kCasterSpellEffect);
        break;
    case Family::Ranged:
        step.iconIndex = demo::kIconSkill;
        step.cooldown = 1.5f;
        step.physicalCost = 1.0f;
        rangedParams(number, step);
        break;
    case Family::Other:
        step.cooldown = 0.5f;
        break;
    default:
        break;
    }
    if (isBladeAction(number)) {
        // The icons run in the order of the actions: 72 gives 21 + (72 - 70) = 23.
        step.iconIndex = demo::kIconFirstBladeStep + (number - demo::kFirstBladeAction);
    }
    if (const demo::StepLook* look = lookOf(number)) {
        step.iconIndex = look->icon;
    }
    if (number == demo::kActionApproach) {
        step.Param(52, 2.0f);
    }
    if (number == kActionEquipAmmunition) {
        // The same weapon kind that rangedParams writes at 92 for the arrows.
        step.Param(56, demo::kWeaponKindRanged);
    }
    return step;
}

const char* gestureText(int number) {
    switch (number) {
    case 256:
        return demo::kWaveText;
    case 257:
        return "%You bow.%&* bows to you.&";
    case 258:
        return "%You laugh.%&* laughs.&";
    case 259:
        return "%You cheer.%&* cheers.&";
    default:
        return "%You make a gesture.%&* makes a gesture.&";
    }
}

} // namespace

std::vector<ActionFile> demoActions() {
    // Of the numbers 0 to 511, 92 are skipped, so 420 files come out and the reserved room is
    // never outgrown.
    constexpr int kNumbers = 512;
    // An action file is some kilobytes: room for all at once saves copying them on every growth.
    std::vector<ActionFile> files;
    files.reserve(kNumbers);
    for (int number = 0; number < kNumbers; ++number) {
        if (hasNoHandler(number) && !isStartingAction(number)) {
            continue;
        }
        const Family family = familyOf(number);
        // A new file for each number, so that no text, step or row carries over from the one
        // before.
        ActionFile file;
        file.number = number;
        fillRows(file, family);
        // The approach is the one action with two steps; both name handler 29 and differ in their
        // step id.
        const int steps = number == demo::kActionApproach ? 2 : 1;
        for (int index = 0; index < steps; ++index) {
            file.steps[index] = stepOf(number, index, family);
        }
        file.stepCount = steps;
        if (family == Family::Gesture) {
            file.textStep = 0;
            file.text = gestureText(number);
        }
        // The Blades steps and the other steps a character can hold have names, which the skills lists
        // show.
        if (isBladeAction(number)) {
            file.textStep = 0;
            file.text = demo::kBladeStepNames[number - demo::kFirstBladeAction];
        }
        // The three sources of text never meet on one number: gestures start at 256, the Blades
        // steps are 70 to 74, and kStepLooks holds 64 to 68, 237, 238 and 504. An overlap added
        // later would be settled by the last block.
        if (const demo::StepLook* look = lookOf(number)) {
            file.textStep = 0;
            file.text = look->name;
        }
        files.push_back(std::move(file));
    }
    return files;
}
