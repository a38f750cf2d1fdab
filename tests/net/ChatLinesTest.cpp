// The chat system over the player logic: typed lines parsed into targets, commands and segments with
// their echoes and pending steps; steps used and listed by name; the channels' display states; the
// lines the server relays, through the records and the handlers of the heard shout and say, and those
// that wait for their speakers' names.

#include "engine/InputStep.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/MobClient.h"
#include "logic/ModelSkill.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "net/CharacterNames.h"
#include "net/ChatSystem.h"
#include "net/NetActionHandlers.h"
#include "net/SeenTellWindow.h"
#include "net/WaitingChatLines.h"
#include "tests/net/CastIds.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/SocialRecords.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

using testserver::Bytes;

namespace {

class ChatLinesTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        chat = logic->Chat();
        logic->m_pCharacterNames->Add(kSparrow, "Sparrow", "of the cast");
        logic->m_pCharacterNames->Add(kBessa, "Bessa", "of the cast");
    }

    // The server's coding of a text (the test server's own codec over the demo's dictionaries).
    Bytes Coded(const std::string& text) {
        std::memset(chat->PlainText(), 0, ChatSystem::kPlainTextSize);
        std::strcpy(chat->PlainText(), text.c_str());
        chat->Encode();
        return Bytes(chat->CodedMessage(), chat->CodedMessage() + chat->CodedLength());
    }

    std::string Decoded(const std::string& text) {
        chat->Decode(static_cast<int>(Coded(text).size()));
        return chat->DecodedText();
    }

    // A step named `name` with its id, listed by the sub-skill and, when usable, held by the player.
    ActionStep* AddStep(SubSkill& subSkill, const char* name, int32_t id, bool usable) {
        auto step = std::make_unique<ActionStep>();
        step->m_pszText = new char[std::strlen(name) + 1];
        std::strcpy(step->m_pszText, name);
        step->m_iStepId = id;
        step->m_fCooldown = 0.0f;
        subSkill.m_First.steps.PushFront(step.get());
        if (usable) {
            logic->Player()->m_Steps.Insert(new ActionInstance(logic->Player(), step.get()));
        }
        steps.push_back(std::move(step));
        return steps.back().get();
    }

    SubSkill& AddSubSkill(Skill& skill, int slot, const char* name) {
        subSkills.push_back(std::make_unique<SubSkill>(slot));
        std::strcpy(subSkills.back()->m_szName, name);
        skill.m_apSubSkills[slot] = subSkills.back().get();
        return *subSkills.back();
    }

    Skill& AddSkill() {
        skills.push_back(std::make_unique<Skill>(static_cast<int32_t>(skills.size())));
        logic->Player()->m_Skills.Append(new ModelSkill(skills.back().get(), logic->Player()));
        return *skills.back();
    }

    ChatSystem* chat = nullptr;
    // Outlive the player logic, which the fixture's TearDown deletes.
    std::vector<std::unique_ptr<ActionStep>> steps;
    std::vector<std::unique_ptr<SubSkill>> subSkills;
    std::vector<std::unique_ptr<Skill>> skills;
};

struct ParseCase {
    const char* name;
    int32_t channel;
    const char* line;
    // The chat output: the style, then the text; "@" followed by a text stands for its decoded form.
    std::vector<std::string> output;
    int32_t pending;
    int32_t chatTarget;
    int32_t selected;
};

TEST_F(ChatLinesTest, ParseLineTable) {
    const ParseCase cases[] = {
        {"tell with a known name",
         ChatSystem::kTellChannel,
         "#SPARROW HELLO",
         {"12You tell ", "12Sparrow", "12 : ", "@HELLO", "1\n"},
         512,
         kSparrow,
         0},
        {"target removed", ChatSystem::kSayChannel, "##", {"0Target remove", "0\n"}, 0, 0, 0},
        {"small letters are no name but text",
         ChatSystem::kSayChannel,
         "## bessa",
         {"0Target remove", "0\n", "10You say: ", "@bessa", "1\n"},
         544,
         0,
         0},
        {"target selected by capitals",
         ChatSystem::kSayChannel,
         "## BESSA",
         {"0Set target", "0\n"},
         0,
         0,
         kBessa},
        {"say command keeps the channel",
         ChatSystem::kShoutChannel,
         "\\SAY HELLO THERE",
         {"10You say: ", "@ HELLO THERE", "1\n"},
         544,
         0,
         0},
        {"backslash and two letters are text",
         ChatSystem::kShoutChannel,
         "\\HI",
         {"11You shout: ", "@HI", "1\n"},
         528,
         0,
         0},
        {"add to party sends the name",
         ChatSystem::kSayChannel,
         "\\ADDTOPARTY SPARROW",
         {"10You say: ", "@SPARROW", "1\n"},
         544,
         0,
         0},
        {"two segments",
         ChatSystem::kTellChannel,
         "FIRST#SPARROW SECOND",
         {"12You tell ", "12", "12 : ", "@FIRST", "1\n", "12You tell ", "12Sparrow", "12 : ", "@SECOND",
          "1\n"},
         512,
         kSparrow,
         0},
        {"two segments both echoed",
         ChatSystem::kSayChannel,
         "ONE \\SHOUT TWO",
         {"10You say: ", "@ONE ", "1\n", "11You shout: ", "@ TWO", "1\n"},
         528,
         0,
         0},
        {"unknown name, the rest parsed",
         ChatSystem::kPartyChannel,
         "#NOBODY WELL MET",
         {"8Bad target", "8\n", "12You tell party :", "@WELL MET", "1\n"},
         560,
         0,
         0},
        {"unknown command word does nothing", ChatSystem::kSayChannel, "\\DANCE", {}, 0, 0, 0},
        {"backslash before a prefix", ChatSystem::kTellChannel, "\\#SPARROW", {}, 0, kSparrow, 0},
        {"blanks only", ChatSystem::kSayChannel, "    ", {}, 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Chat().clear();
        g_iPendingAction = 0;
        chat->SetTargetId(0);
        logic->Player()->m_iTargetId = 0;
        chat->SetChannelFilter(c.channel, ChatSystem::kInputChannel);
        chat->ProcessLine(c.line);
        std::vector<std::string> expected;
        for (const std::string& line : c.output) {
            expected.push_back(line[0] == '@' ? "0" + Decoded(line.substr(1)) : line);
        }
        // The line to send is the last segment's.
        EXPECT_EQ(Chat(), expected);
        EXPECT_EQ(g_iPendingAction, c.pending);
        EXPECT_EQ(chat->TargetId(), c.chatTarget);
        EXPECT_EQ(logic->Player()->m_iTargetId, c.selected);
        EXPECT_EQ(chat->InputChannel(), c.channel);
    }
}

TEST_F(ChatLinesTest, SentLineIsTheLastSegmentAndTheTargetFallsBackToTheSelection) {
    logic->Player()->m_iTargetId = kBessa;
    chat->SetChannelFilter(ChatSystem::kTellChannel, ChatSystem::kInputChannel);
    chat->ProcessLine("FIRST \\TELL SECOND PART");
    const Bytes sent(chat->CodedMessage(), chat->CodedMessage() + chat->CodedLength());
    EXPECT_EQ(sent, Coded(" SECOND PART"));
    EXPECT_EQ(chat->TargetId(), kBessa);
    EXPECT_EQ(Chat()[1], "12Bessa");
}

TEST_F(ChatLinesTest, LongSegmentIsCutToThePlainTextAndLongLinesToTheLineBuffer) {
    std::string line(3000, 'A');
    line.replace(0, 3, "\\SAY");
    chat->ProcessLine(line.c_str());
    EXPECT_EQ(std::strlen(chat->PlainText()), static_cast<size_t>(ChatSystem::kPlainTextSize - 1));
    EXPECT_EQ(g_iPendingAction, ChatSystem::kSayChannel);
}

TEST_F(ChatLinesTest, UseByNameMatchesWithoutCaseAndTheLastMatchWins) {
    Skill& swords = AddSkill();
    SubSkill& cuts = AddSubSkill(swords, 0, "Cuts");
    AddStep(cuts, "Slash", 1040, true);
    AddStep(cuts, "Thrust", 1041, true);
    Skill& axes = AddSkill();
    SubSkill& chops = AddSubSkill(axes, 3, "Chops");
    AddStep(chops, "SLASH", 1056, true);
    AddStep(chops, "slash", 1072, false); // not held by the player
    logic->Player()->m_iTargetId = kBessa;
    chat->SetTargetId(kSparrow);
    chat->ProcessLine("\\SLASH");
    EXPECT_EQ(g_iPendingAction, 1056);
    // The first use takes the chat target; the second the selection, which the first copied.
    EXPECT_EQ(g_aPendingActionParams[0], kBessa);
    EXPECT_EQ(chat->TargetId(), kBessa);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"1Slash", "1\n", "1SLASH", "1\n"}));

    Chat().clear();
    g_iPendingAction = 0;
    chat->ProcessLine("\\THRUST2");
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_TRUE(Chat().empty());
}

TEST_F(ChatLinesTest, ListShowsTheStepsOfTheNamedSubSkills) {
    Skill& swords = AddSkill();
    SubSkill& cuts = AddSubSkill(swords, 1, "Cuts");
    AddStep(cuts, "Slash", 1040, true);
    AddStep(cuts, "Thrust", 1041, false);
    SubSkill& cut = AddSubSkill(swords, 2, "Cut");
    AddStep(cut, "Nick", 1042, true);
    chat->ProcessLine("\\LIST CUTS");
    // Steps were added in front: the list holds Thrust, then Slash.
    EXPECT_EQ(Chat(), (std::vector<std::string>{"1THRUST, ", "1SLASH, ", "1\n"}));
    Chat().clear();
    chat->ProcessLine("\\LIST CUT");
    EXPECT_TRUE(Chat().empty());
    EXPECT_EQ(g_iPendingAction, 0);
}

TEST_F(ChatLinesTest, ChannelFilterStatesAndTheInputChannel) {
    EXPECT_EQ(chat->ChannelState(ChatSystem::kSayChannel), 2);
    EXPECT_EQ(chat->ChannelState(ChatSystem::kShoutChannel), 1);
    EXPECT_EQ(chat->ChannelState(ChatSystem::kTellChannel), 1);
    EXPECT_EQ(chat->ChannelState(ChatSystem::kPartyChannel), 1);
    EXPECT_EQ(chat->InputChannel(), ChatSystem::kSayChannel);
    chat->SetChannelFilter(ChatSystem::kPartyChannel, 2);
    EXPECT_EQ(chat->InputChannel(), ChatSystem::kPartyChannel);
    chat->SetChannelFilter(ChatSystem::kPartyChannel, 0);
    EXPECT_EQ(chat->ChannelState(ChatSystem::kPartyChannel), 0);
    EXPECT_EQ(chat->InputChannel(), ChatSystem::kPartyChannel);
    chat->SetChannelFilter(600, 2);
    EXPECT_EQ(chat->InputChannel(), ChatSystem::kPartyChannel);
}

// Shows one received record through the chat system's reader for its type.
void readRecord(ChatSystem& chat, const Bytes& record) {
    RecordReader reader(record.data(), record.size(), 1);
    if (record[0] == 119) {
        chat.onTellLine(reader);
    } else {
        chat.onPartyLine(reader);
    }
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST_F(ChatLinesTest, ReceivedLinesByTypeAndChannelState) {
    const Bytes coded = Coded("GOOD DAY");
    const std::string text = "0" + Decoded("GOOD DAY");
    struct Case {
        int32_t channel;
        int type;
        std::string head;
    };
    const Case cases[] = {{512, 560, "12Sparrow tells you: "},
                          {528, 576, "11Sparrow shouts: "},
                          {544, 592, "10Sparrow says: "},
                          {560, 608, "10Sparrow tells party: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Chat().clear();
        chat->ShowReceived(kSparrow, coded.data(), static_cast<int>(coded.size()), c.type);
        EXPECT_EQ(Chat(), (std::vector<std::string>{c.head, text, "1\n"}));
        Chat().clear();
        chat->SetChannelFilter(c.channel, 0);
        chat->ShowReceived(kSparrow, coded.data(), static_cast<int>(coded.size()), c.type);
        EXPECT_TRUE(Chat().empty());
        chat->SetChannelFilter(c.channel, 1);
    }
    chat->ShowReceived(kSparrow, coded.data(), static_cast<int>(coded.size()), 624);
    EXPECT_TRUE(Chat().empty());
}

// A received line whose speaker has no name yet waits for it and is shown with it once it is known
// (the player logic's frame shows it), before a later line with a name; never without it. A line whose
// speaker gets no name within the wait, the oldest beyond the lines that may wait, or one whose channel
// was hidden meanwhile, is dropped with a log line; one that waited when the world was left is dropped
// without a trace.
TEST_F(ChatLinesTest, ALineWaitsForItsSpeakersName) {
    const Bytes coded = Coded("THE RIVER IS NORTH");
    const std::string text = "0" + Decoded("THE RIVER IS NORTH");
    int32_t next = kStranger;
    const auto hear = [&](int32_t sender, int type) {
        chat->ShowReceived(sender, coded.data(), static_cast<int>(coded.size()), type);
    };
    const auto name = [&](int32_t id, const char* called) {
        logic->m_pCharacterNames->Add(id, called, "from afar");
    };
    const auto frame = [&](float seconds) { logic->Step(seconds, 0, 0, 0, 0, 0, 0); };
    const auto shown = [&](const std::string& head) { return std::vector<std::string>{head, text, "1\n"}; };
    {
        SCOPED_TRACE("named a frame later");
        const int32_t id = next++;
        hear(id, 592);
        frame(0.5f);
        EXPECT_TRUE(Chat().empty());
        EXPECT_EQ(chat->WaitingLineCount(), 1u);
        name(id, "Stranger");
        frame(0.1f);
        EXPECT_EQ(Chat(), shown("10Stranger says: "));
        EXPECT_EQ(chat->WaitingLineCount(), 0u);
    }
    {
        SCOPED_TRACE("named before a later line");
        Chat().clear();
        const int32_t id = next++;
        hear(id, 592);
        name(id, "Wanderer");
        hear(kSparrow, 576);
        std::vector<std::string> both = shown("10Wanderer says: ");
        for (const std::string& part : shown("11Sparrow shouts: ")) {
            both.push_back(part);
        }
        EXPECT_EQ(Chat(), both);
    }
    {
        SCOPED_TRACE("never named");
        Chat().clear();
        const int32_t id = next++;
        hear(id, 560);
        frame(static_cast<float>(WaitingChatLines::kMostWait) - 0.5f);
        EXPECT_EQ(chat->WaitingLineCount(), 1u);
        frame(1.0f);
        EXPECT_EQ(chat->WaitingLineCount(), 0u);
        EXPECT_EQ(
            DebugLogCount("Chat: 1 received line(s) dropped: no name of their speaker came within 10 s\n"),
            1);
        name(id, "Latecomer");
        frame(0.1f);
        EXPECT_TRUE(Chat().empty());
    }
    {
        SCOPED_TRACE("its channel hidden meanwhile");
        const int32_t id = next++;
        hear(id, 608);
        chat->SetChannelFilter(ChatSystem::kPartyChannel, 0);
        name(id, "Hidden");
        frame(0.1f);
        EXPECT_TRUE(Chat().empty());
        EXPECT_EQ(chat->WaitingLineCount(), 0u);
        EXPECT_EQ(DebugLogCount("Chat: 1 received line(s) dropped: their channel was hidden while they "
                                "waited for their speakers' names\n"),
                  1);
        chat->SetChannelFilter(ChatSystem::kPartyChannel, 1);
    }
    {
        SCOPED_TRACE("more than may wait");
        Chat().clear();
        const int32_t first = next;
        for (size_t i = 0; i <= WaitingChatLines::kCapacity; ++i) {
            hear(next++, 576);
        }
        EXPECT_EQ(chat->WaitingLineCount(), WaitingChatLines::kCapacity);
        std::vector<std::string> expected;
        for (int32_t id = first; id < next; ++id) {
            const std::string called = "Crowd" + std::to_string(id - first);
            name(id, called.c_str());
            if (id != first) {
                for (const std::string& part : shown("11" + called + " shouts: ")) {
                    expected.push_back(part);
                }
            }
        }
        frame(0.1f);
        EXPECT_EQ(Chat(), expected);
        EXPECT_EQ(DebugLogCount("Chat: 1 received line(s) dropped: more than 32 waited for their speakers' "
                                "names\n"),
                  1);
    }
    {
        SCOPED_TRACE("the world left");
        Chat().clear();
        const int32_t id = next++;
        hear(id, 592);
        logic->LeaveWorld();
        EXPECT_EQ(chat->WaitingLineCount(), 0u);
        name(id, "Gone");
        frame(0.1f);
        EXPECT_TRUE(Chat().empty());
    }
}

// Who spoke a relayed say, against what shows at once, what shows once the speaker is named (the line
// heard again then too) and what is logged. A speaker of whom something is known shows at once: the own
// character by its own name (the known characters do not hold its id: the entry empties them after its
// player record; "Somebody" before its name came), a known character with an empty name and one
// introduced so as "Somebody" (by its name once it is named), a creature by its kind. Only an id of which
// nothing is known waits: named after 9 s it shows, after 11 s it was dropped with a log line. A waiting
// line whose channel is hidden before its speaker is named is dropped with a log line too.
TEST_F(ChatLinesTest, OnlyALineOfAnUnknownSpeakerWaitsForItsName) {
    const Bytes coded = Coded("WELL MET");
    const std::string text = "0" + Decoded("WELL MET");
    PlayerClient* own = logic->Player();
    own->m_iId = 7001;
    logic->m_pCharacterNames->Add(7100, "", "the Silent");
    auto* wolf = new MobClient(logic.get());
    wolf->m_iId = 7200;
    wolf->SetType(demo::kCreatureWolf);
    wolf->m_iModelPresetId = demo::kModelPresetWolf;
    logic->JoinModels(*wolf);
    const std::string lapsed =
        "Chat: 1 received line(s) dropped: no name of their speaker came within 10 s\n";
    const std::string hidden =
        "Chat: 1 received line(s) dropped: their channel was hidden while they waited for their speakers' "
        "names\n";
    const auto frame = [&](float seconds) { logic->Step(seconds, 0, 0, 0, 0, 0, 0); };
    const struct {
        const char* what;
        int32_t speaker;
        std::function<void()> before;
        std::vector<std::string> atOnce;
        // Logic seconds until the speaker is named "Named" (0: not named).
        float namedAfter;
        bool hideMeanwhile;
        std::vector<std::string> later;
        const std::string* logged;
    } rows[] = {
        {"the own character",
         7001,
         [&] { std::strcpy(own->m_szName, "Tessaly"); },
         {"10Tessaly says: "},
         0,
         false,
         {},
         nullptr},
        {"the own character, its name of 16 characters",
         7001,
         [&] { std::memcpy(own->m_szName, "Abcdefghijklmnop", Model::kNameField); },
         {"10Abcdefghijklmnop says: "},
         0,
         false,
         {},
         nullptr},
        {"the own character before its name came",
         7001,
         [&] { std::memset(own->m_szName, 0, sizeof(own->m_szName)); },
         {"10Somebody says: "},
         0,
         false,
         {},
         nullptr},
        {"a known character with an empty name", 7100, [] {}, {"10Somebody says: "}, 0, false, {}, nullptr},
        {"a character introduced with an empty name, named later",
         7101,
         [&] {
             Bytes record(NameRecord::kBytes, 0);
             const int32_t id = 7101;
             std::memcpy(record.data(), &id, sizeof(id));
             std::memcpy(record.data() + 4 + KnownCharacters::kNameSize, "the Quiet", 9);
             RecordReader reader(record.data(), record.size());
             dynamic_cast<CharacterNames*>(logic->m_pCharacterNames)->OnIntroduction(reader);
             Chat().clear();
         },
         {"10Somebody says: "},
         1.0f,
         false,
         {"10Named says: "},
         nullptr},
        {"a creature", 7200, [] {}, {"10Wolf says: "}, 0, false, {}, nullptr},
        {"nothing known, named after 9 s",
         7300,
         [] {},
         {},
         9.0f,
         false,
         {"10Named says: ", "10Named says: "},
         nullptr},
        {"nothing known, named after 11 s", 7301, [] {}, {}, 11.0f, false, {"10Named says: "}, &lapsed},
        {"nothing known, its channel hidden meanwhile",
         7302,
         [] {},
         {},
         1.0f,
         true,
         {"10Named says: "},
         &hidden},
    };
    const auto heads = [&](const std::vector<std::string>& shown) {
        std::vector<std::string> lines;
        for (const std::string& head : shown) {
            lines.insert(lines.end(), {head, text, "1\n"});
        }
        return lines;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        const int lapsedBefore = DebugLogCount(lapsed);
        const int hiddenBefore = DebugLogCount(hidden);
        Chat().clear();
        const auto hear = [&] {
            chat->ShowReceived(row.speaker, coded.data(), static_cast<int>(coded.size()), 592);
        };
        hear();
        frame(0.1f);
        EXPECT_EQ(Chat(), heads(row.atOnce));
        EXPECT_EQ(chat->WaitingLineCount(), row.atOnce.empty() ? 1u : 0u);
        if (row.namedAfter > 0.0f) {
            if (row.hideMeanwhile) {
                chat->SetChannelFilter(ChatSystem::kSayChannel, 0);
            }
            frame(row.namedAfter - 0.1f);
            Chat().clear();
            logic->m_pCharacterNames->Add(row.speaker, "Named", "at last");
            frame(0.1f);
            chat->SetChannelFilter(ChatSystem::kSayChannel, 2);
            hear();
            // A waiting line shown once its speaker is named comes before the line heard again.
            EXPECT_EQ(Chat(), heads(row.later)) << "named";
        }
        EXPECT_EQ(chat->WaitingLineCount(), 0u);
        EXPECT_EQ(DebugLogCount(lapsed) - lapsedBefore, row.logged == &lapsed ? 1 : 0);
        EXPECT_EQ(DebugLogCount(hidden) - hiddenBefore, row.logged == &hidden ? 1 : 0);
    }
}

TEST_F(ChatLinesTest, ReceivedLineKeepsTheLineWaitingToBeSent) {
    const Bytes heard = testserver::tellLineRecord(kSparrow, 9001, Coded("SOMETHING ELSE"));
    chat->ProcessLine("MEET ME AT THE GATE");
    const Bytes waiting(chat->CodedMessage(), chat->CodedMessage() + chat->CodedLength());
    const std::string echoed = chat->DecodedText();
    readRecord(*chat, heard);
    EXPECT_EQ(Chat().size(), 6u);
    EXPECT_EQ(Bytes(chat->CodedMessage(), chat->CodedMessage() + chat->CodedLength()), waiting);
    EXPECT_EQ(std::string(chat->DecodedText()), echoed);
}

TEST_F(ChatLinesTest, TellsAreShownOncePerIdEvenWhenHiddenFirst) {
    const Bytes coded = Coded("PSST");
    chat->SetChannelFilter(ChatSystem::kTellChannel, 0);
    readRecord(*chat, testserver::tellLineRecord(kSparrow, 7001, coded));
    EXPECT_TRUE(Chat().empty());
    EXPECT_TRUE(ChatSystem::TellSeen(7001));
    chat->SetChannelFilter(ChatSystem::kTellChannel, 1);
    readRecord(*chat, testserver::tellLineRecord(kSparrow, 7001, coded));
    EXPECT_TRUE(Chat().empty());
    readRecord(*chat, testserver::tellLineRecord(kSparrow, 7002, coded));
    EXPECT_EQ(Chat().size(), 3u);
    // A hidden say channel does not hide tells.
    chat->SetChannelFilter(ChatSystem::kSayChannel, 0);
    readRecord(*chat, testserver::tellLineRecord(kSparrow, 7003, coded));
    EXPECT_EQ(Chat().size(), 6u);
}

// A tell read after an exit handler was registered, as the first tell comes after the exit guard was
// armed: exit runs that handler after the destructors of the statics made later, and the window of seen
// tells must still be there for it (the guard's orderly shut-down empties it with the chat object).
constexpr int32_t kTellAfterTheHandler = 7700;
// The exiting process's scratch game directory, which its fixture's teardown never removes.
std::filesystem::path g_ExitRunRoot;

void checkTheTellIsStillSeen() {
    const bool seen = ChatSystem::TellSeen(kTellAfterTheHandler);
    std::error_code ignored;
    std::filesystem::remove_all(g_ExitRunRoot, ignored);
    std::_Exit(seen ? 0 : 1);
}

TEST_F(ChatLinesTest, SeenTellsOutliveTheStaticDestructors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bytes coded = Coded("PSST");
    EXPECT_EXIT(
        {
            g_ExitRunRoot = dir.path("");
            std::atexit(checkTheTellIsStillSeen);
            readRecord(*chat, testserver::tellLineRecord(kSparrow, kTellAfterTheHandler, coded));
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}

// The seen tells are a window of the most recent ids: it does not grow with the run, the oldest id
// leaves it, the recent ones are still held back.
TEST_F(ChatLinesTest, SeenTellsAreABoundedWindowOfTheRecentIds) {
    const Bytes coded = Coded("PSST");
    constexpr int32_t kFirst = 20000;
    const int32_t count = static_cast<int32_t>(SeenTellWindow::kCapacity) + 1;
    for (int32_t id = kFirst; id < kFirst + count; ++id) {
        readRecord(*chat, testserver::tellLineRecord(kSparrow, id, coded));
    }
    EXPECT_FALSE(ChatSystem::TellSeen(kFirst));
    EXPECT_TRUE(ChatSystem::TellSeen(kFirst + 1));
    EXPECT_TRUE(ChatSystem::TellSeen(kFirst + count - 1));
    Chat().clear();
    readRecord(*chat, testserver::tellLineRecord(kSparrow, kFirst + count - 1, coded));
    EXPECT_TRUE(Chat().empty());
    readRecord(*chat, testserver::tellLineRecord(kSparrow, kFirst, coded));
    EXPECT_EQ(Chat().size(), 3u);
}

TEST_F(ChatLinesTest, PartyLineDroppedOnlyWhenItsIdRepeatsTheLastOne) {
    const Bytes coded = Coded("ATTACK");
    for (int32_t id : {31, 31, 32, 31}) {
        readRecord(*chat, testserver::partyLineRecord(kBessa, id, coded));
    }
    EXPECT_EQ(Chat().size(), 9u);
    EXPECT_EQ(logic->Player()->m_iLastPartyMessage, 31);
    chat->SetChannelFilter(ChatSystem::kPartyChannel, 0);
    readRecord(*chat, testserver::partyLineRecord(kBessa, 40, coded));
    EXPECT_EQ(Chat().size(), 9u);
}

TEST_F(ChatLinesTest, HeardShoutAndSayThroughTheirHandlers) {
    const Bytes data = testserver::heardLineData(kSparrow, Coded("HELLO"));
    Bytes message = data;
    message.push_back(0x5A); // the next field of the message
    for (int handler : {36, 37}) {
        Chat().clear();
        RecordReader reader(message.data(), message.size());
        int32_t params[3] = {};
        EXPECT_EQ(actionHandlerAt(handler)(logic->Player(), nullptr, params, &reader), 0);
        EXPECT_EQ(reader.Position(), data.size());
        ASSERT_EQ(Chat().size(), 3u);
        EXPECT_EQ(Chat()[0], handler == 36 ? "11Sparrow shouts: " : "10Sparrow says: ");
    }
    int32_t params[3] = {};
    EXPECT_EQ(ShoutHeardAction(logic->Player(), nullptr, params, nullptr), 0);
}

TEST_F(ChatLinesTest, LengthBeyondTheMessageOrTheBufferFailsTheReader) {
    Bytes tell = testserver::tellLineRecord(kSparrow, 8001, Coded("HI"));
    tell.pop_back();
    Bytes huge = testserver::heardLineData(kSparrow, Bytes(2049, 1));
    Bytes negative = testserver::heardLineData(kSparrow, {});
    negative[4] = 0xFF;
    negative[5] = 0xFF;
    negative[6] = 0xFF;
    negative[7] = 0xFF;
    {
        RecordReader reader(tell.data(), tell.size(), 1);
        chat->onTellLine(reader);
        EXPECT_TRUE(reader.Failed());
        EXPECT_FALSE(ChatSystem::TellSeen(8001));
    }
    for (const Bytes& data : {huge, negative}) {
        RecordReader reader(data.data(), data.size());
        chat->onHeardLine(reader, 592);
        EXPECT_TRUE(reader.Failed());
    }
    EXPECT_TRUE(Chat().empty());
    EXPECT_NE(DebugLog().find("Chat line of 2049 coded bytes does not fit"), std::string::npos);
}

TEST_F(ChatLinesTest, ReceivedMarksArePlainText) {
    const Bytes coded = Coded("@RED#$5|X");
    chat->ShowReceived(kSparrow, coded.data(), static_cast<int>(coded.size()), 592);
    ASSERT_EQ(Chat().size(), 3u);
    EXPECT_NE(Chat()[1].find("@RED#$5|X"), std::string::npos);
}

TEST_F(ChatLinesTest, TheTableHoldsTheNetworkEntries) {
    EXPECT_EQ(actionHandlerAt(36), &ShoutHeardAction);
    EXPECT_EQ(actionHandlerAt(37), &SayHeardAction);
    for (int index : {32, 33, 34, 35, 494, 495, 496, 497, 501}) {
        EXPECT_EQ(actionHandlerAt(index), &NoAction) << index;
    }
}

} // namespace
