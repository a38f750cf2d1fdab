// The party: the party list, the member test, the texts with their name rules, the party steps' requests,
// the answers to the own requests and the party records of the report.

#include "net/Party.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/KnownCharacters.h"
#include "logic/LogicServices.h"
#include "logic/Race.h"
#include "logic/RecordReader.h"
#include "net/PartyActions.h"
#include "net/PartyMessages.h"
#include "platform/sys/CrtRand.h"
#include "tests/net/CastIds.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/RecordBytes.h"
#include "tools/testserver/SocialRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <cstring>

using testserver::Bytes;
using testserver::ClientPacket;
using testserver::KnownCharacter;
using testserver::PartyListMember;

namespace {

// Fixture for the tests that need a logged-out player logic with its own character. It swaps in a
// race the tests control, files one known name, and turns both report records and whole messages
// into calls on the code under test. The tests then compare the chat lines, the request slot and
// the party pointer of that character.
class PartyTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        // Borrowed from the player logic, so the pointer is good only until the base tear-down
        // runs.
        own = logic->Player();
        // Sparrow is the id with a filed name. The tests use kStranger, which is not filed here,
        // for the fallback words such as "somebody" or "This person".
        logic->m_pCharacterNames->Add(kSparrow, "Sparrow", "of the cast");
        std::strcpy(race.m_szName, "Hirudon");
        keptRace = own->m_pRace;
        // The character now points into this fixture object. The texts take the name Hirudon from
        // here when a message names the character's own id.
        own->m_pRace = &race;
        Screens().clear();
    }
    void TearDown() override {
        // Must come before the base tear-down: the model still exists there, and the race it would
        // point to belongs to the fixture and not to the model.
        own->m_pRace = keptRace;
        PlayerLogicTest::TearDown();
    }

    void Dispatch(const Bytes& message) { logic->Dispatch(message.data(), static_cast<int>(message.size())); }

    // The request slot: its step id and parameter.
    int32_t RequestStep() const {
        const uint8_t* slot = own->m_abRequest;
        // Bytes 4 to 6 form a little-endian 24-bit number whose upper 13 bits are the step id; the
        // low 11 bits are dropped. For example, bytes 00 18 09 give 0x091800, and shifted right by
        // 11 that is 0x123.
        return static_cast<int32_t>((slot[4] | slot[5] << 8 | slot[6] << 16) >> 11);
    }
    // The parameter takes the four bytes 7 to 10, right after the step bits, which is why a
    // request with one parameter is 11 bytes long.
    int32_t RequestParameter() const { return readLeI32(own->m_abRequest + 7); }

    // Reads a record of the report (its type byte first) with a field after it.
    void Record(void (*read)(Model&, RecordReader&), const Bytes& record) {
        Bytes bytes = record;
        bytes.push_back(0xEE);
        // Reading starts at offset 1 because the type byte has already been used to choose the
        // handler.
        RecordReader reader(bytes.data(), bytes.size(), 1);
        read(*own, reader);
        EXPECT_FALSE(reader.Failed());
        EXPECT_EQ(reader.Remaining(), 1u);
    }

    // Gives an empty string when nothing was said, so a missing line fails the comparison instead
    // of calling back() on an empty list.
    std::string LastChat() const { return Chat().empty() ? "" : Chat().back(); }

    PlayerClient* own = nullptr;
    Race race;
    Race* keptRace = nullptr;
};

// Builds the list as a count byte followed by nine bytes per member: id, experience, health. Three
// members make 1 + 3 * 9 = 28 bytes. The count is written as given and not taken from the vector,
// so the caller has to keep the two in step.
Bytes partyList(uint8_t count, const std::vector<PartyListMember>& members) {
    Bytes out = {count};
    for (const PartyListMember& member : members) {
        appendInt32(out, member.id);
        appendFloat(out, member.experience);
        out.push_back(member.health);
    }
    return out;
}

TEST(PartyListTest, CountsOneToSevenAreTakenOthersPassedOver) {
    const Bytes name = testserver::knownCharacterEntry({77, "Ismay", "of the cast"});
    // 1 and 7 are the ends of the accepted range, 0 and 8 the first values outside it.
    for (int count : {0, 1, 7, 8}) {
        SCOPED_TRACE(count);
        std::vector<PartyListMember> members;
        for (int i = 0; i < count; ++i) {
            members.push_back({100 + i, 1.5f + static_cast<float>(i), static_cast<uint8_t>(90 - i)});
        }
        Bytes bytes = partyList(static_cast<uint8_t>(count), members);
        // The name entry behind the list shows where reading stopped. Even a refused count of 8
        // has to move the reader over its 72 member bytes, or the next record would be read from
        // the middle of a member.
        bytes.insert(bytes.end(), name.begin(), name.end());
        CParty party;
        // A mark in the first slot, to show that a refused list overwrites nothing.
        party.m_aMembers[0].id = 5;
        RecordReader reader(bytes.data(), bytes.size());
        party.LoadState(reader);
        // The name record after the list is where the reader stands.
        EXPECT_EQ(reader.I32(), 77);
        EXPECT_FALSE(reader.Failed());
        if (count == 0 || count == 8) {
            // A new party starts with a count of 1, and a refused list leaves that as it is.
            EXPECT_EQ(party.m_iCount, 1);
            EXPECT_EQ(party.m_aMembers[0].id, 5);
            continue;
        }
        EXPECT_EQ(party.m_iCount, count);
        // The last member is checked because a wrong entry size would shift it the furthest. With
        // seven members it has id 106, experience 7.5 and health 84.
        EXPECT_EQ(party.m_aMembers[count - 1].id, 100 + count - 1);
        EXPECT_FLOAT_EQ(party.m_aMembers[count - 1].experience, 1.5f + static_cast<float>(count - 1));
        EXPECT_EQ(party.m_aMembers[count - 1].health, 90 - count + 1);
        EXPECT_EQ(party.FindMember(100 + count - 1), count - 1);
        // The leader is the member in slot 0. Id 101 is refused both when it is the second member
        // and when it is not in the list at all.
        EXPECT_EQ(party.IsLeader(100), 1);
        EXPECT_EQ(party.IsLeader(101), 0);
    }
}

TEST(PartyListTest, CutListChangesNothingAndMembersBeyondTheCountAreNotFound) {
    CParty party;
    Bytes bytes = partyList(3, {{1}, {2}, {3}});
    // Takes away the last member's health byte. The first two members are still complete, yet none
    // of them may be stored: the list is taken whole or not at all.
    bytes.pop_back();
    RecordReader reader(bytes.data(), bytes.size());
    party.LoadState(reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(party.m_iCount, 1);
    EXPECT_EQ(party.m_aMembers[0].id, 0);

    // Writes an id into a slot past the count of 1. The search has to stop at the count, since
    // slots behind it can hold old ids; raising the count to 2 makes the same id visible.
    party.m_aMembers[1].id = 44;
    EXPECT_EQ(party.FindMember(44), -1);
    party.m_iCount = 2;
    EXPECT_EQ(party.FindMember(44), 1);
    CParty copy = party;
    EXPECT_EQ(copy.m_iCount, 2);
    EXPECT_EQ(copy.m_aMembers[1].id, 44);
}

// One result of an invitation: the result code, the invited id, the pronoun word to put into the
// race, and the expected line without its leading "1".
struct InviteCase {
    uint8_t code;
    int32_t id;
    uint32_t pronoun;
    const char* text; // empty: nothing shown
};

TEST_F(PartyTest, InvitationResultTexts) {
    // The character's own id stands for someone whose name and pronoun come from the race. Words 0
    // and 0x100 both give "her" and 1 gives "him", so a word that is merely not zero does not
    // decide it. The ids without a race here get "him".
    const int32_t creature = own->m_iId;
    const InviteCase cases[] = {
        {0, kSparrow, 0, "You invite Sparrow to join your party.\n"},
        {0, kStranger, 0, "You invite somebody to join your party.\n"},
        {0, creature, 0, "You invite Hirudon to join your party.\n"},
        {2, kStranger, 0, "This person is busy. Try again later.\n"},
        {3, kSparrow, 0, "Sparrow is already a member of your party.\n"},
        {4, kStranger, 0, "This person is already a member of another party.\n"},
        {7, kStranger, 0, "Your party is full. You cannot invite this person.\n"},
        {7, creature, 0, "Your party is full. You cannot invite Hirudon.\n"},
        {8, creature, 0, "Hirudon is too far away. You cannot invite her.\n"},
        {8, creature, 0x00000100u, "Hirudon is too far away. You cannot invite her.\n"},
        {8, creature, 1, "Hirudon is too far away. You cannot invite him.\n"},
        {8, kSparrow, 0, "Sparrow is too far away. You cannot invite him.\n"},
        {8, kStranger, 0, "This person is too far away. You cannot invite him.\n"},
        {5, kSparrow, 0, ""},
        {0, 0, 0, ""},
    };
    for (const InviteCase& c : cases) {
        SCOPED_TRACE(c.text);
        Chat().clear();
        // Set before the dispatch, because the text is put together while the message is handled.
        race.m_uPronounWord = c.pronoun;
        Dispatch(testserver::partyInviteResultMessage(c.id, c.code));
        if (c.text[0] == 0) {
            EXPECT_TRUE(Chat().empty());
        } else {
            // Comparing the whole list also proves that exactly one line was added.
            EXPECT_EQ(Chat(), std::vector<std::string>{std::string("1") + c.text});
        }
    }
}

TEST_F(PartyTest, AnswerToTheOwnInvitation) {
    struct Case {
        uint8_t answer;
        KnownCharacter who;
        const char* text;
    };
    // Answers 4 and 5 share one text. The longer name is cut to its first 16 characters, "A name
    // of twenty". Answer 0 and the id 0 say nothing.
    const Case cases[] = {
        {1, {4120, "Wren", "the bold"}, "Wren has refused to join your party.\n"},
        {3, {4121, "Ysolde", ""}, "Ysolde is already a member of your party.\n"},
        {4, {4122, "Zef", ""}, "Zef is already a member of another party.\n"},
        {5,
         {4123, "A name of twenty letters", ""},
         "A name of twenty is already a member of another party.\n"},
        {0, {4124, "Quiet", ""}, ""},
        {1, {0, "Nobody", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Chat().clear();
        Record(onPartyAnswer, testserver::partyAnswerRecord(c.answer, c.who));
        EXPECT_EQ(Chat().empty(), c.text[0] == 0);
        if (c.text[0] != 0) {
            EXPECT_EQ(LastChat(), std::string("1") + c.text);
        }
    }
    char name[KnownCharacters::kNameBuffer];
    // Answer 0 showed no text, but its name was filed all the same. The id 0 from the last case
    // was not filed.
    EXPECT_TRUE(partyKnownName(*own, 4124, name));
    EXPECT_STREQ(name, "Quiet");
    EXPECT_FALSE(partyKnownName(*own, 0, name));
}

TEST_F(PartyTest, InvitationRecordKeepsTheLeaderAndOpensThePopup) {
    // Static because the lambda below has to convert to a plain function pointer and so cannot
    // capture a local variable.
    static Model* popup = nullptr;
    // Starts from the recording set and replaces one entry, so the other screen calls keep being
    // recorded.
    NetScreenCalls calls = RecordingScreens();
    calls.showPartyInvitation = [](Model* leader) { popup = leader; };
    setNetScreenCalls(calls);
    // A static keeps its value when the test is run again in the same process.
    popup = nullptr;
    Record(readPartyInvitation, testserver::partyInvitationRecord({kBessa, "Bessa the long name", "title"}));
    // The leader's id is kept and the line is shown even though no popup opens; only the popup
    // needs a model in the world. The name in the line is cut to 16 characters.
    EXPECT_EQ(own->m_iInvitingId, kBessa);
    EXPECT_EQ(LastChat(), "1Bessa the long n invites you to join a party.\n");
    EXPECT_EQ(popup, nullptr); // Bessa is not in the world

    // The own id is used because its model is sure to be found, so the popup gets a leader.
    Record(readPartyInvitation, testserver::partyInvitationRecord({own->m_iId, "Me", ""}));
    EXPECT_EQ(popup, own);
    EXPECT_EQ(LastChat(), "1Me invites you to join a party.\n");

    Chat().clear();
    // A mark that an invitation from id 0 must leave in place.
    own->m_iInvitingId = 9;
    Bytes record = testserver::partyInvitationRecord({0, "Zero", ""});
    RecordReader reader(record.data(), record.size(), 1);
    // Called directly, since Record would drop the return value; 0 is the result for the ignored
    // invitation.
    EXPECT_EQ(onPartyInvitation(*own, reader), 0);
    EXPECT_EQ(own->m_iInvitingId, 9);
    EXPECT_TRUE(Chat().empty());
}

TEST_F(PartyTest, StepsArmTheirRequests) {
    int32_t params[3] = {kBessa, 0, 0};
    // A handler returns 0 when the step is accepted and 1 when it is refused.
    EXPECT_EQ(actionHandlerAt(493)(own, nullptr, params, nullptr), 0);
    EXPECT_EQ(RequestStep(), kPartyLeaveStep);
    EXPECT_EQ(RequestParameter(), kBessa);
    EXPECT_EQ(own->m_iRequestLength, 11);
    EXPECT_EQ(own->m_bRequestPending, 1);

    // Cleared by hand so that the next check can tell whether the refused step armed a request of
    // its own.
    own->m_bRequestPending = 0;
    params[0] = 0;
    EXPECT_EQ(actionHandlerAt(500)(own, nullptr, params, nullptr), 1);
    EXPECT_EQ(own->m_bRequestPending, 0);
    params[0] = kSparrow;
    EXPECT_EQ(actionHandlerAt(500)(own, nullptr, params, nullptr), 0);
    EXPECT_EQ(RequestStep(), kPartyRemoveStep);
    EXPECT_EQ(RequestParameter(), kSparrow);

    params[0] = 0;
    EXPECT_EQ(actionHandlerAt(498)(own, nullptr, params, nullptr), 1);
    params[0] = kSparrow;
    EXPECT_EQ(actionHandlerAt(498)(own, nullptr, params, nullptr), 0);
    // Without a model the steps are refused even when the parameter is a good id.
    EXPECT_EQ(actionHandlerAt(498)(nullptr, nullptr, params, nullptr), 1);
    for (int index : {493, 499, 500}) {
        EXPECT_EQ(actionHandlerAt(index)(nullptr, nullptr, params, nullptr), 1) << index;
    }

    // The answer: refused without an invitation; else the answer byte with the generator's noise.
    own->m_bRequestPending = 0;
    own->m_iInvitingId = 0;
    // The low byte, 1, is the answer. The bit above it is there to show that the handler replaces
    // the upper bits and does not keep them.
    params[0] = 0x101;
    EXPECT_EQ(actionHandlerAt(499)(own, nullptr, params, nullptr), 1);
    EXPECT_EQ(own->m_bRequestPending, 0);
    own->m_iInvitingId = kSparrow;
    // Seeding twice with the same number lets the test draw the two values first and the handler
    // draw the same ones again. A further draw in the handler before or between them would break
    // the comparison.
    crtSrand(4321);
    const uint32_t first = static_cast<uint32_t>(crtRand()) & 0xFFF;
    const uint32_t second = static_cast<uint32_t>(crtRand()) & 0xFFF;
    crtSrand(4321);
    EXPECT_EQ(actionHandlerAt(499)(own, nullptr, params, nullptr), 0);
    // The answer sits in bits 0 to 7, the first draw in bits 8 to 19 and the second in bits 20 to
    // 31. Draws of 0xABC and 0x123 would give 0x123ABC01.
    const uint32_t expected = 0x01 | first << 8 | second << 20;
    // The handler also writes the mixed value back into the caller's parameter, so the parameter
    // and the request slot agree.
    EXPECT_EQ(static_cast<uint32_t>(params[0]), expected);
    EXPECT_EQ(RequestStep(), kPartyAnswerStep);
    EXPECT_EQ(static_cast<uint32_t>(RequestParameter()), expected);
    EXPECT_EQ(own->m_bRequestPending, 1);
}

TEST_F(PartyTest, JoinAnswers) {
    struct Case {
        int32_t leader;
        uint8_t answer;
        const char* text;
    };
    // The silent rows matter as much as the others: an unknown answer or a missing leader shows no
    // text but must still end the request.
    const Case cases[] = {
        {kSparrow, 0, "You have joined Sparrow`s party.\n"},
        {kStranger, 0, "You have joined a party.\n"},
        {kSparrow, 1, "You have refused to join a party.\n"},
        {kSparrow, kPartyAnswerLapsed, "Sparrow's invitation lapsed.\n"},
        {kStranger, kPartyAnswerLapsed, "Somebody's invitation lapsed.\n"},
        {kSparrow, 9, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Chat().clear();
        // The leader's name is looked up through this id, and the answer resets it to 0, so each
        // case has to set it again.
        own->m_iInvitingId = c.leader;
        // Arms the request anew, otherwise the check that the answer ends it would pass without
        // proving anything after the first case.
        leaveRequest(*own, kPartyAnswerStep >> 4, 1);
        Dispatch(testserver::partyJoinAnswerMessage(c.answer));
        EXPECT_EQ(own->m_bRequestPending, 0);
        EXPECT_EQ(own->m_iInvitingId, 0);
        EXPECT_EQ(Chat().empty(), c.text[0] == 0);
        if (c.text[0] != 0) {
            EXPECT_EQ(LastChat(), std::string("1") + c.text);
        }
    }
}

TEST_F(PartyTest, AnswerTwelveRunsTheAnswerStepAgainAndSendsIt) {
    LogIn();
    DetachSectorGrid();
    ActionStep* step = findStep(kPartyRetryStep);
    ASSERT_NE(step, nullptr);
    // The id of the found entry is compared because the lookup's result is used without a null
    // check; a different id means the step is not there yet and has to be inserted.
    if (own->m_Steps.Find(kPartyRetryStep)->m_iStepId != kPartyRetryStep) {
        own->m_Steps.Insert(new ActionInstance(own, step));
    }
    own->m_iInvitingId = kSparrow;
    int32_t params[3] = {1, 0, 0};
    ASSERT_EQ(actionHandlerAt(499)(own, nullptr, params, nullptr), 0);
    // Counted after the first run of the step, so the packet at this index is the one caused by
    // answer 12.
    const size_t before = Packets().size();
    Chat().clear();
    Dispatch(testserver::partyJoinAnswerMessage(12));
    // Run again: the request is armed anew and the step goes out with the answer.
    EXPECT_EQ(own->m_iInvitingId, kSparrow);
    EXPECT_EQ(own->m_bRequestPending, 1);
    EXPECT_EQ(RequestStep(), kPartyAnswerStep);
    // Only the low byte is compared, as the bits above it are new random noise on each run.
    EXPECT_EQ(RequestParameter() & 0xFF, 1);
    // The packet reaches the test server with some delay, so the list must not be indexed before
    // it has arrived.
    ASSERT_TRUE(WaitForPackets(before + 1));
    const ClientPacket sent = Packets()[before];
    EXPECT_EQ(sent.kind, ClientPacket::Kind::Value);
    // The packet carries the retry step's id, while the request slot holds the answer step's id.
    EXPECT_EQ(sent.stepId, kPartyRetryStep);
    EXPECT_EQ(sent.value & 0xFF, 1);
    EXPECT_TRUE(Chat().empty());

    // Any other answer only ends the request.
    onOwnInvitationAnswer(*own, 0);
    EXPECT_EQ(own->m_bRequestPending, 0);
    EXPECT_EQ(own->m_iInvitingId, kSparrow);
}

TEST_F(PartyTest, PartyStateRecords) {
    // The entries cover an ordinary name, an id of 0, and a name of exactly 16 characters, which
    // must come back uncut.
    const std::vector<KnownCharacter> names = {
        {kBessa, "Bessa", "of the cast"},
        {0, "Ghost", ""},
        {4130, "Sixteen letters!", "A title of thirty-two characters"}};
    // Three members: the party is made and holds a copy of the list; names are filed.
    Record(readPartyState,
           testserver::partyStateRecord(1, kBessa, 3, {{kSparrow, 1.2f, 80}, {kBessa}, {own->m_iId}}, names));
    ASSERT_NE(own->m_pParty, nullptr);
    EXPECT_EQ(own->m_pParty->m_iCount, 3);
    EXPECT_EQ(own->m_pParty->m_aMembers[0].id, kSparrow);
    EXPECT_EQ(own->m_pParty->m_aMembers[0].health, 80);
    EXPECT_EQ(LastChat(), "1Bessa has joined a party.\n");
    char name[KnownCharacters::kNameBuffer];
    EXPECT_TRUE(partyKnownName(*own, 4130, name));
    EXPECT_STREQ(name, "Sixteen letters!");
    // The service returns the slot in the list, so the second member gives 1.
    EXPECT_EQ(logicServices().partyFindMember(own->m_pParty, kBessa), 1);
    EXPECT_EQ(Screens().back(), "party refresh");

    // Another state with an unknown subject; the same party object is kept.
    CParty* party = own->m_pParty;
    Record(readPartyState, testserver::partyStateRecord(3, kStranger, 2, {{kSparrow}, {own->m_iId}}, {}));
    EXPECT_EQ(own->m_pParty, party);
    EXPECT_EQ(own->m_pParty->m_iCount, 2);
    EXPECT_EQ(LastChat(), "1Somebody has left the party.\n");

    // One member: no party; no event: no text.
    Chat().clear();
    Record(readPartyState, testserver::partyStateRecord(0, 0, 1, {{own->m_iId}}, {}));
    // A list with a single member means the character is alone, and the party object is given up.
    EXPECT_EQ(own->m_pParty, nullptr);
    EXPECT_TRUE(Chat().empty());

    // An invalid size passes its members over; the name records still follow.
    Record(readPartyState,
           testserver::partyStateRecord(2, kSparrow, 9, std::vector<PartyListMember>(9), names));
    // A size of 9 makes no party, but the event text is still shown and the debug log names the
    // bad size.
    EXPECT_EQ(own->m_pParty, nullptr);
    EXPECT_EQ(LastChat(), "1Sparrow has been removed from the party.\n");
    EXPECT_NE(DebugLog().find("Invalid group size (9)\n"), std::string::npos);

    // Cut short: nothing changes.
    Record(readPartyState, testserver::partyStateRecord(1, kBessa, 2, {{kSparrow}, {own->m_iId}}, {}));
    Chat().clear();
    // Complete, this one-member record would remove the party made just before. The missing byte
    // belongs to the last name entry, so the whole record has to be read before any of it takes
    // effect.
    Bytes cut = testserver::partyStateRecord(0, 0, 1, {{own->m_iId}}, names);
    cut.pop_back();
    RecordReader reader(cut.data(), cut.size(), 1);
    // Read directly, because Record expects the reader not to fail.
    readPartyState(*own, reader);
    EXPECT_TRUE(reader.Failed());
    ASSERT_NE(own->m_pParty, nullptr);
    EXPECT_TRUE(Chat().empty());
}

TEST_F(PartyTest, PartyEndAndLeaving) {
    struct Case {
        bool party;
        int32_t leader;
        uint8_t reason;
        const char* text;
    };
    const int32_t me = own->m_iId;
    // The texts depend on who leads and on the reason, and without a party there is no text.
    // Reason 1 ends the party silently. The escape \222 is the single byte 0x92, the curly
    // apostrophe of Windows-1252; an octal escape ends after three digits, so the letters behind
    // it are not drawn in.
    const Case cases[] = {
        {true, me, 3, "You have disbanded your party.\n"},
        {true, kSparrow, 3, "Sparrow has disbanded the party. You\222re no longer a member of a party.\n"},
        {true, kStranger, 3, "Leader has disbanded the party. You\222re no longer a member of a party.\n"},
        {true, kSparrow, 2, "You have been removed from the party.\n"},
        {true, kSparrow, 1, ""},
        {false, kSparrow, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Chat().clear();
        // The leader goes into slot 0. When the character leads, id 5 fills the second slot, so
        // there are two different members and the party is really made.
        if (c.party) {
            Record(readPartyState,
                   testserver::partyStateRecord(0, 0, 2, {{c.leader}, {c.leader == me ? 5 : me}}, {}));
        }
        Record(readPartyEnd, testserver::partyEndRecord(c.reason));
        EXPECT_EQ(own->m_pParty, nullptr);
        EXPECT_EQ(Chat().empty(), c.text[0] == 0);
        if (c.text[0] != 0) {
            EXPECT_EQ(LastChat(), std::string("1") + c.text);
        }
    }
    Record(readPartyState, testserver::partyStateRecord(0, 0, 2, {{kSparrow}, {me}}, {}));
    // The state before it carried event 0 and showed no text, so the last chat line can only come
    // from this call.
    partyLeft(*own);
    EXPECT_EQ(own->m_pParty, nullptr);
    EXPECT_EQ(LastChat(), "1You have left the party.\n");
}

TEST_F(PartyTest, RemovedMemberTexts) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // A value with its high byte set to 1 shows nothing, although the rest still holds Sparrow's
    // id; a plain 0 shows nothing either.
    const Case cases[] = {{kSparrow, "You have removed Sparrow from your party.\n"},
                          {kStranger, "You have removed a member from your party.\n"},
                          {0x01000000 | kSparrow, ""},
                          {0, ""}};
    for (const Case& c : cases) {
        Chat().clear();
        PartyRemovedMessage(*own, c.value);
        EXPECT_EQ(Chat().empty(), c.text[0] == 0);
        if (c.text[0] != 0) {
            EXPECT_EQ(LastChat(), std::string("1") + c.text);
        }
    }
}

TEST_F(PartyTest, PartyIsDeletedWithTheModelThroughItsService) {
    // Made with new because the model owns its party and the service deletes it.
    own->m_pParty = new CParty;
    EXPECT_EQ(logicServices().deleteParty, &deleteParty);
    // The fixture's tear-down deletes the player logic and with it the party (the sanitizer build
    // reports a leak otherwise).
}

TEST_F(PartyTest, ReportRecordsAndMemberStatesReachThePartyAndTheChat) {
    // A global outlives the single test, so it is set here and not left to whatever ran before.
    g_iStartInforamtionsStatus = 0;
    const Bytes coded = {40, 41, 255, 255};
    // The order counts: the records are handled one after another within a single message, and the
    // end record comes last so that it finds the party the state record made.
    const std::vector<Bytes> records = {
        testserver::partyInvitationRecord({kSparrow, "Sparrow", ""}),
        testserver::partyStateRecord(1, kSparrow, 3, {{kSparrow}, {kBessa}, {own->m_iId}}, {}),
        testserver::partyLineRecord(kSparrow, 5, coded),
        testserver::tellLineRecord(kSparrow, 6, coded),
        testserver::partyAnswerRecord(1, {kStranger, "Wren", ""}),
        testserver::partyEndRecord(2),
    };
    testserver::WorldUpdate update;
    const Bytes message = testserver::worldUpdateMessage(update, testserver::extendedReport(1, records));
    Dispatch(message);
    // A spoken line arrives as three chat entries: the opening with the speaker, the text itself
    // and the line end. The party notices are one entry each.
    const std::vector<std::string> expected = {"1Sparrow invites you to join a party.\n",
                                               "1Sparrow has joined a party.\n",
                                               "10Sparrow tells party: ",
                                               "0HI",
                                               "1\n",
                                               "12Sparrow tells you: ",
                                               "0HI",
                                               "1\n",
                                               "1Wren has refused to join your party.\n",
                                               "1You have been removed from the party.\n"};
    EXPECT_EQ(Chat(), expected);
    EXPECT_EQ(own->m_pParty, nullptr);

    // The member states of update type 1 become the members' health.
    Record(readPartyState, testserver::partyStateRecord(0, 0, 2, {{kSparrow, 1.1f, 10}, {own->m_iId}}, {}));
    testserver::WorldUpdate states;
    states.type = 1;
    // Three states for a party of two: 55 replaces the 10 in slot 0, 66 goes to slot 1, and 77 has
    // no member and is dropped, so slot 2 keeps its 0.
    states.partyStates = {55, 66, 77};
    Dispatch(testserver::worldUpdateMessage(states));
    ASSERT_NE(own->m_pParty, nullptr);
    EXPECT_EQ(own->m_pParty->m_aMembers[0].health, 55);
    EXPECT_EQ(own->m_pParty->m_aMembers[1].health, 66);
    EXPECT_EQ(own->m_pParty->m_aMembers[2].health, 0);
}

} // namespace
