// Actions read from ".akt" files written by our writer: steps, the header's id, the text record, files
// cut at every length, and the step texts printed to the chat.

#include "logic/Action.h"
#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "logic/ActionHandlers.h"
#include "logic/DataFiles.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/ActionFileWriter.h"
#include "tools/gamedata/LogicInfoWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Builds small action files in memory, loads them through the real reader, and checks the
// resulting steps, ids, texts and log lines. A described file goes through the writer to bytes,
// then through loadBytes into an Action; the archive test instead fills the global action table
// and looks steps up by number. The fixture registers the handlers before a test and deletes the
// actions afterwards, because both live in global state. The sample filled here has steps in slots
// 0 and 2 with slot 1 left empty, and its step ids follow number * 16 + slot: 9 * 16 + 0 = 144 and
// 9 * 16 + 2 = 146.
ActionFile twoStepsWithText() {
    ActionFile file;
    file.number = 9;
    file.stepCount = 2;
    file.animation[16][0] = 5;
    file.weight[16][0] = 3;
    file.animation[79][7] = 12;
    ActionFileStep first;
    first.iconIndex = 10;
    first.cooldown = 1.25f;
    first.physicalCost = 2.0f;
    first.mentalCost = 3.5f;
    first.Param(52, 1.5f).Param(96, -2.0f);
    first.handlerIndex = 52;
    first.stepId = 144;
    ActionFileStep third = first;
    third.handlerIndex = 700;
    third.stepId = 146;
    file.steps[0] = first;
    file.steps[2] = third;
    file.textStep = 2;
    file.text = "%You wave.%&* waves at you.&";
    return file;
}

// Loads one ".akt" file as the action of number 0 would (the first action the counter makes).
std::unique_ptr<Action> loadBytes(const std::vector<uint8_t>& bytes) {
    // Attach takes a writable pointer, so the const input is copied first. The copy dies when this
    // function returns, so nothing the tests later read from the action, its step text included,
    // may point into it.
    std::vector<uint8_t> copy = bytes;
    CMemFile file;
    file.Attach(copy.data(), static_cast<int>(copy.size()), false);
    // The next Action constructed takes number 0, which is the id that remains when a file is too
    // short to give its own.
    Action::ResetCounter();
    auto action = std::make_unique<Action>();
    action->LoadFrom(file, "test.akt");
    return action;
}

class ActionTest : public ::testing::Test {
protected:
    // Loading turns a step's handler index into a function pointer, and the first test expects
    // index 52 to give NoAction, so the handlers are registered before the test body loads
    // anything.
    void SetUp() override { RegisterActionHandlers(); }
    void TearDown() override { DeleteActions(); }

    // Stands in for the game's services: PrintText takes performer names from it and leaves its
    // chat lines in it.
    FakeServices services;
};

TEST_F(ActionTest, ReadsStepsFieldByField) {
    // Must exist before the load, since the complaint about handler 700 is written while the file
    // is being read.
    CapturedLog log;
    const std::unique_ptr<Action> action = loadBytes(actionFileBytes(twoStepsWithText()));
    // The header's 9 replaces the 0 that the freshly reset counter gave the action.
    EXPECT_EQ(action->m_iId, 9);
    EXPECT_EQ(action->AnimationAt(16, 0), 5);
    EXPECT_EQ(action->WeightAt(16, 0), 3);
    EXPECT_EQ(action->AnimationAt(79, 7), 12);
    // A cell that the sample did not set reads as -1, and so does row 80, just past the last row
    // the sample writes.
    EXPECT_EQ(action->AnimationAt(16, 1), -1);
    EXPECT_EQ(action->AnimationAt(80, 0), -1);
    ActionStep* first = action->StepAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(action->StepAt(1), nullptr);
    EXPECT_EQ(first->m_iIconIndex, 10);
    EXPECT_EQ(first->m_fCooldown, 1.25f);
    EXPECT_EQ(first->m_fPhysicalCost, 2.0f);
    EXPECT_EQ(first->m_fMentalCost, 3.5f);
    EXPECT_EQ(first->Param(52), 1.5f);
    EXPECT_EQ(first->Param(96), -2.0f);
    EXPECT_EQ(first->m_iStepId, 144);
    EXPECT_EQ(first->m_pAction, action.get());
    EXPECT_EQ(first->m_pfnHandler, &NoAction);
    EXPECT_EQ(first->m_pszText, nullptr);
    ActionStep* third = action->StepAt(2);
    ASSERT_NE(third, nullptr);
    // An index outside the handler table costs the step only its handler: the step itself still
    // loads, keeps its slot and receives the text.
    EXPECT_EQ(third->m_pfnHandler, nullptr);
    EXPECT_TRUE(log.contains("names handler 700 outside the table")) << log.text();
    ASSERT_NE(third->m_pszText, nullptr);
    EXPECT_STREQ(third->m_pszText, "%You wave.%&* waves at you.&");
}

TEST_F(ActionTest, AnEmptyActionHasNoStepsAndTheCounterNumberWhenMissing) {
    ActionFile empty;
    empty.number = 300;
    const std::vector<uint8_t> bytes = actionFileBytes(empty);
    // The fixed part takes 1576 bytes, and each of the 16 step slots adds one byte even when it is
    // empty. With no steps and no text, nothing else follows.
    ASSERT_EQ(bytes.size(), 1576u + 16u);
    const std::unique_ptr<Action> action = loadBytes(bytes);
    EXPECT_EQ(action->m_iId, 300);
    for (int i = 0; i < kStepsPerAction; ++i) {
        EXPECT_EQ(action->StepAt(i), nullptr);
    }
    // Without a file the constructor's number stands: after the reset, two actions made in a row
    // get 0 and 1.
    Action::ResetCounter();
    Action first;
    Action second;
    EXPECT_EQ(first.m_iId, 0);
    EXPECT_EQ(second.m_iId, 1);
}

TEST_F(ActionTest, TextRecordsThatDoNotFitAreRefused) {
    struct Case {
        const char* name;
        int8_t textStep;
        int32_t length; // written in place of the text's length
        const char* log;
    };
    // A length of -1 is this table's mark for keeping what the writer wrote, so the first two
    // cases fail on the slot alone and the last two on the length alone.
    const Case cases[] = {
        {"an empty slot", 1, -1, "gives a text to step 1, which it does not have"},
        {"a slot outside the steps", 40, -1, "gives a text to step 40"},
        {"a length past the entry", 0, 1000, "gives a text of 1000 bytes where 5 remain"},
        {"a negative length", 0, -5, "gives a text of -5 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionFile file;
        // Only slot 0 is filled, which makes slot 1 the empty one that the first case names.
        file.steps[0] = ActionFileStep{};
        file.textStep = c.textStep;
        file.text = "hello";
        std::vector<uint8_t> bytes = actionFileBytes(file);
        if (c.length >= -5 && c.length != -1) {
            // The record ends with a four-byte length and the five bytes of "hello", so the length
            // starts 4 + 5 = 9 bytes before the end of the file.
            writeLeI32(bytes.data() + bytes.size() - 9, c.length);
        }
        CapturedLog log;
        const std::unique_ptr<Action> action = loadBytes(bytes);
        // A refused text must not take the step with it: step 0 stays loaded and merely has no
        // text.
        ASSERT_NE(action->StepAt(0), nullptr);
        EXPECT_EQ(action->StepAt(0)->m_pszText, nullptr);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
}

TEST_F(ActionTest, EveryTruncationLoadsInsideTheEntry) {
    const std::vector<uint8_t> whole = actionFileBytes(twoStepsWithText());
    // Step 0 ends after the fixed part, its slot byte and its 112-byte record, at 1689. Step 2
    // needs the empty slot 1's byte, its own slot byte and another 112 bytes, so it ends at 1803.
    const size_t firstStepEnd = 1576 + 1 + 112;
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        // An exactly sized heap copy, so a read past it is caught by the address sanitizer.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::unique_ptr<Action> action = loadBytes(cut);
        // The id fills the first four bytes. A shorter cut leaves the counter's 0, which loadBytes
        // resets for every length tried.
        EXPECT_EQ(action->m_iId, length >= 4 ? 9 : 0);
        EXPECT_EQ(action->StepAt(0) != nullptr, length >= firstStepEnd);
        EXPECT_EQ(action->StepAt(2) != nullptr, length >= firstStepEnd + 2 + 112);
        if (action->StepAt(2) != nullptr) {
            // The text is the last thing in the file, so losing even one byte drops it whole while
            // step 2 stays loaded.
            EXPECT_EQ(action->StepAt(2)->m_pszText != nullptr, length == whole.size());
        }
    }
}

TEST_F(ActionTest, ActionsComeFromTheArchiveByNumber) {
    ScratchGameDir dir("actions");
    const LogicInfoWriter info = demoLogicInfo();
    ProfilesArchive archive;
    ActionFile file = twoStepsWithText();
    file.number = 77; // the header's number wins over the counter
    archive.Add(info.Path("ActionsDirectory") + "3.akt", actionFileBytes(file));
    dir.writeGameData(info, archive);
    dir.openTables();
    RegisterActionHandlers();
    ASSERT_NE(g_apActions[3], nullptr);
    EXPECT_EQ(g_apActions[3]->m_iId, 77);
    EXPECT_EQ(g_apActions[4]->m_iId, 4);
    // The step number splits into an index into the table and a slot: (3 << 4) | 2 = 50 means
    // entry 3, slot 2. The lookup goes by the table index, not by the id 77 from the header.
    EXPECT_EQ(findStep((3 << 4) | 2), g_apActions[3]->StepAt(2));
    // Entry 4 exists but has no steps, so a valid action number with an empty slot gives null, as
    // do a negative number and action index 512.
    EXPECT_EQ(findStep((4 << 4) | 0), nullptr);
    EXPECT_EQ(findStep(-1), nullptr);
    EXPECT_EQ(findStep(512 << 4), nullptr);
}

TEST_F(ActionTest, PrintTextShowsTheSectionOfWhoLooks) {
    struct Case {
        const char* name;
        std::string text;
        int32_t performer;
        std::string line;
    };
    // Each section is at most 255 characters: cut there, before a '*' beyond the cut is seen.
    const std::string a300(300, 'a');
    const std::string b260(260, 'b');
    const std::string d300(300, 'd');
    // Performer 0 reads the '%' section and the others read the '&' section. The cut comes before
    // the name goes in: "* " and 253 of the 300 letters make 255, and the printed line is then
    // "Ork " plus 253 letters, 257 in total.
    const Case cases[] = {
        {"a long own section", "%" + a300 + "%", 0, std::string(255, 'a')},
        {"a '*' beyond the cut", "&" + b260 + "*c&", 12, std::string(255, 'b')},
        {"a long section with its '*'", "&* " + d300 + "&", 12, "Ork " + std::string(253, 'd')},
        {"local player", "%You wave.%&* waves at you.&", 0, "You wave."},
        {"another performer", "%You wave.%&* waves at you.&", 12, "Ork waves at you."},
        {"no '&' section", "%You wave.%", 12, ""},
        {"no '%' section", "&* waves.&", 0, ""},
        {"unclosed section", "%You bow&* bows", 12, "Ork bows"},
        {"only the first '*'", "&* and * wave&", 12, "Ork and * wave"},
        {"no '*'", "&Someone waves&", 12, "Someone waves"},
        {"unknown name", "&* waves&", 13, " waves"},
    };
    services.names[12] = "Ork";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionStep step;
        step.m_pszText = new char[c.text.size() + 1];
        std::strcpy(step.m_pszText, c.text.c_str());
        services.chat.clear();
        step.PrintText(c.performer);
        // Two lines arrive even when the section is missing and the text is empty, because the
        // line break is sent as a chat line of its own.
        ASSERT_EQ(services.chat.size(), 2u);
        EXPECT_EQ(services.chat[0].text, c.line);
        EXPECT_EQ(services.chat[1].text, "\n");
        for (const ChatLine& line : services.chat) {
            EXPECT_EQ(line.style, 0);
            EXPECT_EQ(line.value, c.performer);
        }
    }
    // A step without a text sends nothing at all, not even the line break.
    ActionStep silent;
    services.chat.clear();
    silent.PrintText(12);
    EXPECT_TRUE(services.chat.empty());
}

} // namespace
