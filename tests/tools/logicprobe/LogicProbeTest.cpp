// The logic probe on a game directory written by gamedatagen: the creature types, a scripted walk and
// its refusals.

#include "tests/support/CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test runs the logicprobe program as a separate process and judges it by its exit status and
// by pieces of the text it prints. The suite first has gamedatagen write a game directory, once,
// and the tests then read that directory, mostly with a script path as a further argument. The
// path and the generator's exit status are static state shared by the whole suite, so each test
// begins by requiring that status to be 0. The helper below appends a redirection, so that error
// messages are searched and shown along with normal output.
CommandRun run(const std::string& command) {
    // The redirection binds to the last command of a shell line, so a caller should pass one plain
    // command, not a pipe or a sequence.
    return runCommand(command + " 2>&1");
}

// The data is static because generating it once serves all tests. They share one directory, so a
// test may add files beside "game" but must not change what the others read.
class LogicProbe : public testing::Test {
protected:
    // The generator's status is stored, not asserted here. Each test's opening ASSERT_EQ then
    // stops it with a clear cause, before a probe run on missing data gives confusing output.
    static void SetUpTestSuite() {
        // The process id gives test processes that run at the same time a directory each, so one
        // cannot delete another's data while it is being read.
        s_Root = fs::temp_directory_path() / ("vr_logicprobe_" + std::to_string(getpid()));
        // Process ids are reused, and a run that crashed never reached its teardown, so a
        // directory of this name may already exist with old files in it.
        fs::remove_all(s_Root);
        s_Generated = run(std::string(GAMEDATAGEN_PATH) + " " + (s_Root / "game").string()).status;
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    // Only builds the command line; run() executes it. Nothing is put between the directory and
    // the arguments, so a non-empty argument must bring its own leading space: " a.txt" gives
    // "<probe> <root>/game a.txt", while "a.txt" would name a directory "gamea.txt". Nothing is
    // quoted either, so the paths must not contain spaces.
    static std::string probe(const std::string& arguments) {
        return std::string(LOGICPROBE_PATH) + " " + (s_Root / "game").string() + arguments;
    }

    // Empty until SetUpTestSuite has run; probe() depends on it. The inline keyword lets the
    // static member be defined here, with no separate definition outside the class.
    static inline fs::path s_Root;
    // Starts at -1 so that a generator that was never run cannot pass for one that succeeded with
    // 0.
    static inline int s_Generated = -1;
};

// With no script argument the probe lists the creature types and still exits with 0.
TEST_F(LogicProbe, ListsTheCreatureTypes) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(""));
    EXPECT_EQ(result.status, 0);
    // The newline belongs to the search: without it, a count such as 190 would match too.
    EXPECT_NE(result.output.find("creature types: 19\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("type 16 path creatures\\wolf.prj tilt 1 radius 0.60\n"), std::string::npos);
    EXPECT_NE(result.output.find("type 18 path creatures\\wolfblack.prj tilt 1 radius 0.90\n"),
              std::string::npos);
}

TEST_F(LogicProbe, WalksACreatureInSubSteps) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + WALK_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // The first frame runs both creatures' series of 19 sub-steps (their step timer starts at 1 s).
    EXPECT_NE(result.output.find("time 0.050 after 1 frames: 38 sub-steps of 0.05 s\n"), std::string::npos)
        << result.output;
    // The closing bracket pins all three coordinates to their three decimals; whatever follows on
    // that line is left unchecked.
    EXPECT_NE(result.output.find("creature 100 type 16 pos (202.750, 0.000, 210.000)"), std::string::npos)
        << result.output;
    // 0x64 is 100, so the first byte equals the number the record is printed under.
    EXPECT_NE(result.output.find("record 100: 64 00 00 00"), std::string::npos);
}

// The first step of an action is 16 times its number: 29 gives 464, 256 gives 4096 and 468 gives
// 7488. In the step lines, an answer of 0 comes with the requested step as the current one, while
// the 500 for step 7488 leaves 576 in place.
TEST_F(LogicProbe, RunsStepsOfTheActionCatalogue) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + ACTIONS_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // Each string is searched from the start of the output, so the order of the list proves
    // nothing about the order of printing. Where two lines must follow each other, they stand in
    // one string with a newline between them, as the two answers for step 832 do.
    for (const char* line :
         {"action 29 category 0 | step 464 handler 29 set cooldown 0.00 cost 0.00/0.00 | step 465",
          "action 468 category 2 | step 7488 handler 468 set",
          "action 256 category 0 | step 4096 handler 256 set cooldown 1.00 cost 0.00/0.00 text",
          "step 576 on 65201: 0, current step 576\n", "step 7488 on 65201: 500, current step 576\n",
          "step 832 on 100: 0, current step 832\nstep 832 on 100: 500",
          "request 65201: pending 0 length 0"}) {
        // EXPECT, not ASSERT, so that one run reports all the missing strings, each with the full
        // output.
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// Item 999 is printed with an empty name and zero category, kind and slot, and the run still exits
// with 0, so such an item is not an error to the probe.
TEST_F(LogicProbe, PrintsSkillsGrantedStepsAndItems) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + SKILLS_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // Neighbouring literals without a comma join into one search string. A comma added or lost
    // when rewrapping these lines changes what is tested without a compile error.
    for (const char* line : {"skill 4 \"Light Weapon\" category 0 owner 4\n  slot 0 sub-skill 4 \"Blades\" "
                             "item 0/0 first: 1152(3/4) "
                             "1136(2/3) 1120(1/2) second: 1184(4/5) 1168(2/3)\n",
                             "race 0 level 1: 82 steps:", "race 1 level 1: 77 steps:",
                             "item 107 \"Health Potion\" category 4 kind 1 slot 12 alt -1 mask 0x0000 "
                             "classes 0x03 weight 1 level 0",
                             "item 110 \"Ring of Sight\" category 2 kind 1 slot 28", "on-equip 8176",
                             "item 999 \"\" category 0 kind 0 slot 0"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// Two items may share a name and differ in their bonuses: Sword 501 adds 2.206 to STR and Sword
// 502 takes 0.792 away, so the script and the checks tell items apart by id.
TEST_F(LogicProbe, EquipsAndTakesOffTheDemosItems) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + EQUIP_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // One item can fill several slots: the armour 504 takes 2, 3 and 6, and the axe 503 takes both
    // 10 and 11, which leaves the sword 501 and the dagger 506 in the backpack. The armour's 6.402
    // is spread over the parts as 0.6 and twice 0.3 of it: 3.841, 1.921 and 1.921. Its extra 1.201
    // comes back as the stab value.
    for (const char* line :
         {"bonuses of \"Sword\" id 501: STR +2.206 ", "bonuses of \"Sword\" id 502: STR -0.792 ",
          "bonuses of \"Leather Armour\" id 504: STR +0.000 DEX +0.000 CON +0.000 PER +0.000 "
          "INT +0.000 WIL +0.000 CHA +0.000 armour 6.402 extra 15 +1.201\n",
          "equip 501 \"Sword\": placed\nequip 503 \"Two-handed Axe\": refused, its "
          "requirements fail\n",
          "  slots: 10=501 12=505\n", "  fighting skill: 4\n", "  slots: 10=501 11=506 12=505\n",
          "  fighting skill: 6\n", "  slots: 2=504 3=504 6=504 10=503 11=503 12=505\n",
          "  backpack: 501 \"Sword\" 502 \"Sword\" 506 \"Dagger\"\n",
          "armour by part 0.000 3.841 1.921 1.921 0.000 0.000 0.000 0.000 weapon 9.00 1.50 stab "
          "1.201",
          "  fighting skill: 5\n", "unequip 505 \"Health Potion\": in the backpack\n",
          "  slots:\n  worn:\n  backpack: 501 \"Sword\" 502 \"Sword\" 503 \"Two-handed Axe\" 504 "
          "\"Leather Armour\" 505 \"Health Potion\" 506 \"Dagger\"\n  level 2 attributes STR "
          "12.000 (",
          "weapon 0.00 0.00 stab 0.000 load bonus 0.000\n  fighting skill: 3\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
    // The sword whose own bonus breaks its requirement stays in the hand, unequipped.
    const std::string last = result.output.substr(result.output.rfind("creature 65201 wears:"));
    // Only the text from the last "wears:" heading on is searched, since earlier listings of the
    // same creature could match by accident. If the heading is absent, rfind returns npos and
    // substr throws, which fails the test.
    EXPECT_NE(last.find("  slots: 10=502\n  worn: 502 \"Sword\"\n"), std::string::npos) << last;
    EXPECT_NE(last.find("STR 9.000 ("), std::string::npos) << last;
}

TEST_F(LogicProbe, DevelopsACharacterAndVariesThePresetsWolves) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + DEVELOP_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // The level message arrives as three chat pieces, the text, the number and the line break, so
    // the style prefix appears three times in that string. Carrying 30 of 35.08 leaves the speed
    // factor at 1, and 75, more than twice the limit, brings it to 0.3.
    for (const char* line :
         {"creature 65201 experience 850 level 10 left 200 ",
          "chat [style 2 value 0] You attained level. chat [style 2 value 0] 11chat [style 2 value 0] \n",
          "You grow STRONGER.\n", "You have become more DEXTROUS.\n",
          "creature 65201 level 13.00 attributes 12.00 11.00 11.00 10.00",
          "creature 65201 carries 30 of 35.08: speed factor 1.000\nchat [style 0 value 0] ",
          "creature 65201 carries 75 of 35.08: speed factor 0.300\n",
          "creature 20 preset 16 \"Wolf\" variation -0.005\ncreature 20 level 4.75 ",
          "creature 25 preset 16 \"Wolf\" variation 0.000\ncreature 25 level 5.00 ",
          "creature 29 preset 16 \"Wolf\" variation 0.004\ncreature 29 level 5.20 ",
          "creature 31 preset 18 \"Black Wolf\""}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// The wolves stand on a circle of radius 6, 360 / 20 = 18 degrees apart, so the second is at (200
// + 6 cos 18, 200 + 6 sin 18) = (205.7, 201.9). Each move advances a wolf by 18 degrees: after 2
// s, 5 moves make 90 degrees and the first wolf is at (200, 206). After 10 s, 25 moves make 450
// degrees, which is the same place.
TEST_F(LogicProbe, ACrowdFollowsItsQueuedMovesAndThePlayerDiesAndPicksUp) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + CROWD_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // A death penalty leaves experience and is added to what is left to the next level: 500 - 219
    // = 281 and 100 + 219 = 319. With 5000 experience the level also drops from 14 to 13, so the
    // amount left is 622 and not 2600 + 219 = 2819. At level 12 the penalty is 0.
    for (const char* line :
         {"crowd: 20 wolves around (200.0, 200.0) for 10.0 s, a move every 0.4 s\n",
          "t  0.00 (206.0, 200.0) (205.7, 201.9) ", "t  2.00 (200.0, 206.0) (198.1, 205.7) ",
          "t 10.00 (200.0, 206.0) ", "crowd: 25 moves each\n",
          "death at level 12 with 500 experience (100 left): penalty 0, level 12,",
          "death at level 14 with 500 experience (100 left): penalty 219, level 14, experience 281, left "
          "319,",
          "death at level 16 with 5000 experience (100 left): penalty 1012,",
          "death at level 14 with 5000 experience (2600 left): penalty 219, level 13, experience 4781, left "
          "622,",
          "BackPack 41\n", "BackPack 40\n",
          "request 65201: pending 1 length 11 bytes 00 00 1c 28 00 00 00\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// Raising an attribute costs one point a unit: from the start 10 11 10, values of 13 11 14 spend 3
// + 4 = 7 of 10 and leave 3. The weights have their own pool: 15 raised to 26 spends 11 of 30 and
// leaves 19.
TEST_F(LogicProbe, ListsTheRacesAndDistributesCreationPoints) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + RACES_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // Each creation result is expected twice in a row within one string, so the repeated line must
    // match the first exactly. "Bad Race" and the type without a race are printed results, and the
    // exit status stays 0.
    for (const char* line :
         {"race 0 \"Hirudon\" (her) tilt 0", "race 1 \"HumanM\" (him) tilt 0",
          "  start 10 11 10 11 11 10 10 points 10 weights 15 15 14 14 14 14 14 points 30\n",
          " skills \"Basic\" \"Survival\" \"Hand To Hand\" \"Light Weapon\" offered \"Heavy Weapon\"",
          "race 18 \"Black Wolf\" (her) tilt 1", "CStartRaceParameters::Reload Set Gracz m_pCreature ",
          "creation 13 11 14 11 11 10 10 15 15 14 14 14 14 14 points left 3 weight points left 30\n"
          "creation 13 11 14 11 11 10 10 15 15 14 14 14 14 14 points left 3 weight points left 30\n",
          "creation 13 11 12 11 11 10 10 26 15 14 14 14 14 14 points left 5 weight points left 19\n"
          "creation 13 11 12 11 11 10 10 26 15 14 14 14 14 14 points left 5 weight points left 19\n",
          "Bad Race\n", "creation: type 2 has no race\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// Step 96 is expected with both answers, 0 and 500, and the current step is 96 each time.
TEST_F(LogicProbe, MovesTheLocalPlayer) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + MOVE_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // Strings that join an answer to the creature line below it check the state directly after
    // that step. Shorter ones such as "step 288 timer 0.600" name no creature, so a line of any
    // creature satisfies them.
    for (const char* line :
         {"step 96 on 65201: 0, current step 96\n", "step 96 on 65201: 500, current step 96\n",
          "step 80 on 65201: 0, current step 80\ncreature 65201 step 80 timer 0.400 turn 0.000 "
          "queued 320",
          "step 112 timer 0.400 turn 0.360 queued 320", "step 64 timer 0.000 turn 0.000 queued 240",
          "step 224 timer 0.200 turn 0.000 queued 16", "step 16 timer 0.100 turn 0.000 queued 16",
          "step 288 timer 0.600", "step 464 timer 0.400",
          "chat [style 0 value 0] Your target is out of range.\n",
          "step 272 on 65201: 0, current step 272\ncreature 65201 step 272 timer 0.800 turn 0.000 queued 0 "
          "pending 0 approach 0 camera 1.5"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// Step 1024 is answered with 500 while the current step stays 0, yet 1024 also has to appear as a
// pending step, with an approach to creature 100. The queued 465 is the second step the catalogue
// lists for action 29, so step numbers are not all multiples of 16.
TEST_F(LogicProbe, FightsAWolfWithSwordBowAndSpell) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + FIGHT_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // Hit record 1 is expected both armed and disarmed, and the shot counts 2, 1 and 0 are all
    // expected; these are separate strings, so their sequence is not checked.
    for (const char* line :
         {"step 1024 on 65201: 500, current step 0\ncreature 65201 step 0 timer 0.100 turn 0.000 queued 7680",
          "queued 465 pending 1024 approach 100", "trail of 65201 colour 20",
          "hit record 1 of 65201: armed step 976 counter 32 values 2.00 3.00\n",
          "hit record 2 of 65201: armed step 992 counter 32 values 5.00 1.20\n",
          "hit record 3 of 65201: disarmed", "hit record 1 of 65201: disarmed step 0 counter 0",
          "preset 2 on the shot of 65201 for 3.00 s\n", "chat [style 0 value 2] Time to reload.\n",
          "step 7216 on 65201: 0, current step 7216\nshots: 2\n", "launched 1\n", "shots: 1\n", "shots: 0\n",
          "compound effect 7777 on 65201\ncompound effect 5555 on 101\nstep 4656 on 65201: 0"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// Death runs through a chain of queued steps: 416 queues 448, which holds for 15 s and queues 432.
// While 432 is current, a request for step 0 is answered with 500 and changes nothing.
TEST_F(LogicProbe, DiesLiesDeadAndRespawns) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + RESPAWN_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* line :
         {"step 416 on 65201: 0, current step 416\ncreature 65201 step 416 timer 0.000 turn 0.000 queued 448",
          "creature 65201 step 448 timer 15.000 turn 0.000 queued 432",
          "step 0 on 65201: 500, current step 432\ncreature 65201 step 432 timer 0.100",
          "creature 65201 type 0 pos (200.000, 0.000, 200.000)", "creature 100 step 432 timer 3.000",
          "creature 100 type 16 pos (210.000, 0.000, 200.000)"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

TEST_F(LogicProbe, EquipsDrinksWavesReadsItemRecordsAndBreaksAnArm) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + ITEMS_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // The second "earn" line still shows cash 1250, so the 250 is not added again. The broken arm
    // clears one bit of the part state, FFFFFFFF to FFFFFFFD, and blocks slots 2 and 10 but not
    // 11; the last string expects the state, the slots and the regeneration all restored. The
    // backquote in "You`ve" is part of the printed text and must stay.
    for (const char* line :
         {"step 608 on 65201: 0, current step 608\nrequest 65201: pending 1 length 11 bytes 00 80 1a f5 01 "
          "00 00",
          "step 624 on 65201: 0, current step 624\nrequest 65201: pending 1 length 11 bytes 00 00 1b f5 01 "
          "00 00",
          "chat [style 0 value 0] You cannot equip that.\nstep 608 on 65201: 500",
          "compound effect 7777 on 65201\nstep 3792 on 65201: 0", "chat [style 0 value 0] You wave.",
          "chat [style 2 value 0] You`ve earned 250.\nearn on 65201: read, cash 1250 0 0, 2 carried\nearn on "
          "65201: read, cash 1250 0 0, 2 carried\nearn",
          "chat [style 2 value 0] You`ve got Dagger.\nreceived on 65201: read, cash 1250 0 0, 3 carried",
          "the right arm breaks of 65201 for 3000 ms\nparts of 65201: state FFFFFFFD hidden 00000010 "
          "regeneration "
          "-3.0 slots 2 blocked 10 blocked 11 free",
          "parts of 65201: state FFFFFFFF hidden 00000000 regeneration 0.0 slots 2 free 10 free 11 free"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// A line that cannot be run is reported and skipped, not fatal: the "frames" line after the three
// bad ones still runs. The failure shows only in the final exit status of 1.
TEST_F(LogicProbe, ReportsLinesItCannotRun) {
    ASSERT_EQ(s_Generated, 0);
    const fs::path script = s_Root / "bad.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the probe opens it. A named stream would need closing first.
    std::ofstream(script) << "creature 100 16 1 2\nprint 7\nfly 3\nframes 2 0.05\n";
    const CommandRun result = run(probe(" " + script.string()));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("cannot run: creature 100 16 1 2\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("cannot run: print 7\n"), std::string::npos);
    EXPECT_NE(result.output.find("cannot run: fly 3\n"), std::string::npos);
    EXPECT_NE(result.output.find("after 2 frames"), std::string::npos);
    // Calling the probe with no game directory has a status of its own, 2, apart from the 1 of a
    // script with bad lines.
    EXPECT_EQ(run(std::string(LOGICPROBE_PATH)).status, 2);
}

} // namespace

// The unnamed namespace is closed here, but its fixture stays visible in this source file, so
// these tests belong to the same suite and use the same generated directory.
TEST_F(LogicProbe, PlaysBothSidesOfATrade) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + TRADE_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // Things put into an offer leave the player's own stock: with the sword and 5 cash offered,
    // the backpack holds only the potion and the cash reads 25, from 30.
    for (const char* line :
         {"chat [style 1 value 0] You want to trade with HumanM.\n",
          "chat [style 1 value 0] Tess is trading with you.\n", "send slot 7 step 7360 value 0 payload 01 ",
          " 00 14 00 00 00 00 00 00 00 00 00 00 00\n", "  partner's offer: 505 \"Health Potion\" 1.00\n",
          "chat [style 1 value 0] The deal is done !\n",
          "  no trade\n  backpack: 501 \"Sword\" 1.00 505 \"Health Potion\" 1.00\n  cash 30 0 0\n",
          "chat [style 1 value 0] You are trading with Tess.\n",
          "  own offer: 501 \"Sword\" 1.00\n  own cash 5 0 0\n",
          "  backpack: 505 \"Health Potion\" 1.00\n  cash 25 0 0\n",
          "chat [style 1 value 0] Transaction has been canceled.\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
    // The cancelled trade gave the sword and the 5 credits back.
    const std::string last = result.output.substr(result.output.rfind("trade of 65201"));
    // The same text is expected once the first trade is done, so searching the whole output would
    // pass without the cancelled trade. Hence only the last "trade of 65201" listing is searched.
    EXPECT_NE(
        last.find("  no trade\n  backpack: 501 \"Sword\" 1.00 505 \"Health Potion\" 1.00\n  cash 30 0 0\n"),
        std::string::npos)
        << last;
}

// Here 501 and 502 number structures, while other scripts use the same numbers for items. Leaving
// is checked as well as entering: no structure in use, and the message that the influence fades.
TEST_F(LogicProbe, WalksIntoTownAndVisitsTheShopAndTheTavern) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + TOWN_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* line :
         {"chat [style 0 value 0] You are now under influence of the Zezereza'v Iredu Deru.\n",
          "influence of 65201: 1\n", "send slot 11 step 7536 value 1 payload\n",
          "structure under 65201: 501 \"Wolfsbane Outfitters\" type 9 hologram 1\n",
          "shop \"Wolfsbane Outfitters\": Blades, bows and bandages. No refunds.\n",
          "structure under 65201: 502 \"The Grey Hearth\" type 11 hologram 2\n", "  room kind 4 Cost: 160\n",
          "  room quality 2, 18 things a list\n", "  list 2 goods: 601 \"Health Potion\" 1.00 lost:\n",
          "no structure under 65201 (in use: 0)\n",
          "chat [style 0 value 0] The influence of the Zezereza'v Iredu Deru fades.\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

// The byte counts 89 and 304 are exact, so a change to the demo character that alters a record's
// length fails here even if the record is still read correctly. Item ids hold only within one
// script: 502 is the armour here and a second sword in the equipping test.
TEST_F(LogicProbe, LogsInTheDemoCharacterAndReadsAWolfsAppearance) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + LOGIN_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* line :
         {"Character ID 70001\n", "character list (89 bytes) -> read\n",
          "chat [style 11 value 0] Welcome to the world of Velkari Reruva.\n",
          "player record (304 bytes) -> read\n",
          "player 70001 \"Tessaly\" the Wanderer, race 0 Hirudon, level 1, experience 0\n",
          "  skill 1 Survival level 1\n", "  skill 4 Light Weapon level 2\n",
          "  worn: 501 \"Sword\" 1.00 502 \"Leather Armour\" 1.00 503 \"Helmet\" 1.00 504 \"Health Potion\" "
          "1.00 507 \"Ring of Sight\" 1.00\n",
          "  backpack: 505 \"Health Potion\" 1.00 506 \"Dagger\" 0.50\n", "  cash 120 0 0\n",
          "appearance of 300 -> read: type 17 preset 17"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

TEST_F(LogicProbe, KeepsTheClientPlayerInsideStrikesKillsRevivesAndResetsIt) {
    ASSERT_EQ(s_Generated, 0);
    const CommandRun result = run(probe(std::string(" ") + LIFE_SCRIPT));
    EXPECT_EQ(result.status, 0) << result.output;
    // The four blows share one string because their order matters: the height picks the part, 0.20
    // the feet, 1.20 the torso and 1.70 the head, and a second blow at 1.70 finds nothing new to
    // strike. The item reset empties what is worn, 601 and 602, but keeps 603 in the backpack.
    for (const char* line :
         {"put back inside the world at (10250.00, 0.00, 5000.00)\n",
          "client at (10250.00, 0.00, 5000.00), last valid (10250.00, 0.00, 5000.00)",
          "spurt on the torso for 150 ms\nblow of 100 at 1.20 struck the torso (part 2)\n"
          "spurt on the head for 150 ms\nblow of 100 at 1.70 struck the head (part 3)\n"
          "blow of 100 at 1.70: nothing new struck\nblow of 100 at 0.20 struck the feet (part 0)\n",
          "pools 0.0 ", "respawned: active 1, combat 0, tilt 0, tavern new, own pile 0 things\n",
          "pools 5.0 ", "worn: 601 602; backpack: 603;",
          "items reset\nworn:; backpack: 603; effects 0, timed effects 0, trade none\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
    // This is the phrase the probe prints for a script line it refuses, so its absence shows that
    // the whole script was accepted.
    EXPECT_EQ(result.output.find("cannot run"), std::string::npos) << result.output;
}
