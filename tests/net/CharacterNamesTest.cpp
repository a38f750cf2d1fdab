// Known characters, introductions and the known-characters list on the offline world, with records from
// the test server's builders; the names-check list and its file; the game model's entries.

#include "tests/net/NetTextsFixture.h"

#include "logic/DirectoryTable.h"
#include "logic/RecordReader.h"
#include "logic/WorldLogic.h"
#include "net/Enemies.h"
#include "net/Introductions.h"
#include "tools/testserver/ReportRecords.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using testserver::KnownCharacter;

// A record's body: the builder's bytes after the type byte.
std::vector<uint8_t> body(const std::vector<uint8_t>& record) {
    return std::vector<uint8_t>(record.begin() + 1, record.end());
}

class CharacterNamesTest : public NetTextsTest {};

TEST_F(CharacterNamesTest, GetNameCopiesWithinTheFieldsAndAnswersZeroForUnknownIds) {
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    EXPECT_EQ(names->GetName(name, title, kKnown), 1);
    EXPECT_STREQ(name, "lowKnown");
    EXPECT_STREQ(title, "the Quiet");
    std::memset(name, 'x', sizeof(name));
    std::memset(title, 'x', sizeof(title));
    EXPECT_EQ(names->GetName(name, title, 0), 0);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(title, "");
    EXPECT_EQ(names->GetName(name, title, kUnknown), 0);
    // Names and titles are cut to their fields (16 and 32 characters, kept whole) and always terminated.
    names->Add(4100, "SixteenCharsName!!", std::string(40, 'T').c_str());
    EXPECT_EQ(names->GetName(name, title, 4100), 1);
    EXPECT_EQ(std::string(name), "SixteenCharsName");
    EXPECT_EQ(std::string(title), std::string(32, 'T'));
    // Id 0 is the empty entry's key: never filed.
    const int count = names->Count();
    names->Add(0, "Nobody", "");
    EXPECT_EQ(names->Count(), count);
}

// At the bound a fresh id takes the place of the oldest name filed that is not in use, and a name filed
// again is the youngest; the bound holds when every name is in use. Emptied, the names fill up again;
// without a test of the names in use any name may go.
TEST_F(CharacterNamesTest, AtTheBoundAFreshIdTakesThePlaceOfTheOldestNameNotInUse) {
    names->Clear();
    std::set<int32_t> inUse{1};
    names->SetNameInUse([&](int32_t id) { return inUse.count(id) != 0; });
    for (int32_t id = 1; id <= CharacterNames::kMostKnown; ++id) {
        names->Add(id, "Name", "");
    }
    const auto known = [&](int32_t id) { return names->Find(id) != nullptr; };
    names->Add(3, "Renamed", "");
    names->Add(5001, "Fresh", "");
    EXPECT_TRUE(known(1));
    EXPECT_FALSE(known(2));
    EXPECT_TRUE(known(5001));
    EXPECT_EQ(names->Count(), CharacterNames::kMostKnown);
    names->Add(5002, "Fresh", "");
    ASSERT_TRUE(known(3));
    EXPECT_STREQ(names->Find(3)->name, "Renamed");
    EXPECT_FALSE(known(4));
    // The name in use no longer: the oldest goes first.
    inUse.clear();
    names->Add(5003, "Fresh", "");
    EXPECT_FALSE(known(1));
    EXPECT_TRUE(known(5));
    // Every name in use: the fresh id is refused, the names known keep their places.
    names->SetNameInUse([](int32_t) { return true; });
    names->Add(5004, "Refused", "");
    EXPECT_FALSE(known(5004));
    EXPECT_TRUE(known(5));
    EXPECT_EQ(names->Count(), CharacterNames::kMostKnown);
    names->LogRefusals();
    // Emptied, then filled again without a test of the names in use.
    names->SetNameInUse(nullptr);
    names->Clear();
    EXPECT_EQ(names->Count(), 0);
    for (int32_t id = 10001; id <= 10000 + CharacterNames::kMostKnown; ++id) {
        names->Add(id, "Again", "");
    }
    names->Add(20000, "Fresh", "");
    EXPECT_FALSE(known(10001));
    EXPECT_TRUE(known(10002));
    EXPECT_TRUE(known(20000));
    EXPECT_EQ(names->Count(), CharacterNames::kMostKnown);
}

TEST_F(CharacterNamesTest, IdByNameIsCaseBlindInAscendingIdOrderAndKeepsTheStoredCase) {
    names->Add(4200, "MiXeD", "");
    names->Add(4150, "mixed", "");
    EXPECT_EQ(names->IdByName("MIXED"), 4150);
    EXPECT_EQ(names->IdByName("nobody"), 0);
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    names->GetName(name, title, 4200);
    EXPECT_STREQ(name, "MiXeD");
}

TEST_F(CharacterNamesTest, ASecondIntroductionShowsTheStoredEntryAndTheReaderMovesPast52Bytes) {
    std::vector<uint8_t> bytes = body(testserver::introductionRecord({kFemale, "Mira", "of the Reeds"}));
    bytes.push_back(0x5A);
    RecordReader first(bytes.data(), bytes.size());
    names->OnIntroduction(first);
    EXPECT_EQ(first.Position(), 52u);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], (ChatCall{"Mira of the Reeds has introduced herself to you.\n", 0, kFemale}));
    Calls().clear();
    std::vector<uint8_t> again = body(testserver::introductionRecord({kFemale, "Impostor", "the New"}));
    RecordReader second(again.data(), again.size());
    names->OnIntroduction(second);
    EXPECT_EQ(second.Position(), 52u);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].text, "Mira of the Reeds has introduced herself to you.\n");
    // Not type 3, or no creature at all: himself.
    Calls().clear();
    for (int32_t id : {kRaceCreature, kUnknown}) {
        std::vector<uint8_t> other = body(testserver::introductionRecord({id, "Tor", "Smith"}));
        RecordReader reader(other.data(), other.size());
        names->OnIntroduction(reader);
    }
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0], (ChatCall{"Tor Smith has introduced himself to you.\n", 0, kRaceCreature}));
    EXPECT_EQ(Calls()[1], (ChatCall{"Tor Smith has introduced himself to you.\n", 0, kUnknown}));
}

// A name that fills its 16 bytes (no zero on the wire) and a title that fills its 32 are kept whole,
// from every record that files known characters, and the chat finds the name.
TEST_F(CharacterNamesTest, NamesAndTitlesThatFillTheirFieldsAreKeptWhole) {
    const std::string title(32, 'T');
    std::vector<uint8_t> introduction =
        body(testserver::introductionRecord({4400, "Abcdefghijklmnop", title}));
    RecordReader reader(introduction.data(), introduction.size());
    names->OnIntroduction(reader);
    std::vector<uint8_t> listed = testserver::knownCharactersList({{4401, "Qrstuvwxyzabcdef", title}}, true);
    RecordReader list(listed.data(), listed.size());
    int32_t last = 0;
    CIntroductions::ReadKnownList(names, list, &last);
    for (const auto& [id, expected] : {std::pair<int32_t, const char*>{4400, "Abcdefghijklmnop"},
                                       std::pair<int32_t, const char*>{4401, "Qrstuvwxyzabcdef"}}) {
        char name[KnownCharacters::kNameBuffer];
        char stored[KnownCharacters::kTitleBuffer];
        EXPECT_EQ(names->GetName(name, stored, id), 1);
        EXPECT_STREQ(name, expected);
        EXPECT_EQ(stored, title);
    }
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].text, "Abcdefghijklmnop " + title + " has introduced himself to you.\n");
    EXPECT_EQ(names->IdByName("ABCDEFGHIJKLMNOP"), 4400);
    EXPECT_EQ(names->IdByName("QRSTUVWXYZABCDEF"), 4401);
    EXPECT_EQ(names->IdByName("ABCDEFGHIJKLMNO"), 0);
}

TEST_F(CharacterNamesTest, AnIntroductionCutShortAddsAndShowsNothing) {
    std::vector<uint8_t> bytes = body(testserver::introductionRecord({4300, "Cut", "Short"}));
    bytes.resize(40);
    RecordReader reader(bytes.data(), bytes.size());
    const int count = names->Count();
    names->OnIntroduction(reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(names->Count(), count);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CharacterNamesTest, TheNamesCheckFindsLongWordsAnywhereAndShortWordsOnlyWhole) {
    EXPECT_EQ(names->CheckText("anything at all"), 1);
    EXPECT_EQ(names->CheckOwnName(), 0);
    names->AddCheckWord(1, "dark");
    names->AddCheckWord(2, "ass");
    const struct {
        const char* text;
        int clean;
    } cases[] = {{"Darkness", 0}, {"the DARK one", 0}, {"Bass player", 1},
                 {"ass", 0},      {"an ass here", 0},  {"Lass", 1},
                 {"", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(names->CheckText(c.text), c.clean) << c.text;
    }
    std::memcpy(g_pPlayer->m_szTitle, "the Dark", 9);
    EXPECT_EQ(names->CheckOwnName(), 1);
}

TEST_F(CharacterNamesTest, SaveWritesTheNamesCheckListToMiaumiau) {
    // The directory key is relative ("chat\\"), as in the game directory, where the client runs.
    std::string directory;
    ASSERT_TRUE(g_pDirectoryTable->GetPath("ChatMainDirectory", directory));
    EXPECT_EQ(directory, "chat\\");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    struct Back {
        std::filesystem::path path;
        ~Back() { std::filesystem::current_path(path); }
    } back{before};
    const std::string path = dir.path("chat/miaumiau.dat");
    std::filesystem::create_directories(dir.path("chat"));
    names->Save();
    std::ifstream empty(path, std::ios::binary);
    const std::vector<uint8_t> emptyBytes((std::istreambuf_iterator<char>(empty)), {});
    EXPECT_EQ(emptyBytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    names->AddCheckWord(7, "ab");
    names->Save();
    std::ifstream one(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(one)), {});
    ASSERT_EQ(bytes.size(), 4u + 20u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[8], static_cast<uint8_t>('a' + g_aucNamesCheckShift[0]));
    EXPECT_EQ(bytes[9], static_cast<uint8_t>('b' + g_aucNamesCheckShift[1]));
    EXPECT_EQ(bytes[23], g_aucNamesCheckShift[15]);
}

// ---------------------------------------------------------------------------------------------
// The known-characters list and record 99

std::vector<KnownCharacter> characters(int count) {
    std::vector<KnownCharacter> list;
    for (int i = 0; i < count; ++i) {
        list.push_back({5000 + i, "Char" + std::to_string(i), "Title"});
    }
    return list;
}

TEST_F(CharacterNamesTest, AKnownListChunkOfFewerThanTenEntriesEndsTheStage) {
    const struct {
        int entries;
        bool ended;
        int32_t last;
    } cases[] = {{0, true, 1},     {9, true, 1},      {10, false, 5009},
                 {10, true, 5009}, {11, false, 5010}, {3, false, 1}};
    for (const auto& c : cases) {
        names->Clear();
        const std::vector<uint8_t> bytes = testserver::knownCharactersList(characters(c.entries), c.ended);
        RecordReader reader(bytes.data(), bytes.size());
        int32_t last = -7;
        CIntroductions::ReadKnownList(names, reader, &last);
        EXPECT_EQ(last, c.last) << c.entries;
        EXPECT_EQ(names->Count(), c.entries) << c.entries;
        EXPECT_FALSE(reader.Failed());
        EXPECT_EQ(reader.Remaining(), 0u);
    }
}

TEST_F(CharacterNamesTest, AKnownListCutInsideAnEntryKeepsTheWholeEntriesAndFailsTheReader) {
    names->Clear();
    std::vector<uint8_t> bytes = testserver::knownCharactersList(characters(3), false);
    bytes.resize(bytes.size() - 20);
    RecordReader reader(bytes.data(), bytes.size());
    int32_t last = 0;
    CIntroductions::ReadKnownList(names, reader, &last);
    EXPECT_EQ(names->Count(), 2);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(last, 1);
}

// A known character has one entry: a record of its id replaces it, so the server's records, however
// many, do not make the map grow beyond the characters they name.
TEST_F(CharacterNamesTest, RecordNinetyNineReplacesTheKnownEntryAndShowsNothing) {
    const std::vector<uint8_t> bytes = body(testserver::knownCharacterRecord({kKnown, "Again", "Twice"}));
    const int count = names->Count();
    for (int i = 0; i < 3; ++i) {
        RecordReader reader(bytes.data(), bytes.size());
        CIntroductions::ReadIntroductions(names, reader);
        EXPECT_EQ(reader.Position(), 52u);
    }
    EXPECT_EQ(names->Count(), count);
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    EXPECT_EQ(names->GetName(name, title, kKnown), 1);
    EXPECT_STREQ(name, "Again");
    EXPECT_STREQ(title, "Twice");
    EXPECT_TRUE(Calls().empty());
    // The known list, sent again, names the same characters.
    const std::vector<uint8_t> list = testserver::knownCharactersList(characters(10), false);
    for (int i = 0; i < 2; ++i) {
        RecordReader reader(list.data(), list.size());
        int32_t last = 0;
        CIntroductions::ReadKnownList(names, reader, &last);
    }
    EXPECT_EQ(names->Count(), count + 10);
}

// ---------------------------------------------------------------------------------------------
// The game model's entries

TEST_F(CharacterNamesTest, TheEntriesAnswerTheGameModel) {
    const LogicServices& services = logicServices();
    ASSERT_NE(services.getDisplayName, nullptr);
    char name[32];
    services.getDisplayName(kKnown, name, sizeof(name));
    EXPECT_STREQ(name, "lowKnown");
    services.getDisplayName(kWolf, name, 4);
    EXPECT_STREQ(name, "Wol") << "cut to the capacity";
    services.showIntroducedYourself(kKnown);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], (ChatCall{"You have introduced yourself to lowKnown.\n", 0, kKnown}));
    // Every creature of the world has its introductions and enemies.
    EXPECT_NE(world->Local()->m_pIntroductions, nullptr);
    EXPECT_NE(world->Local()->m_pEnemies, nullptr);
    testing::internal::CaptureStdout();
    world.reset();
    World() = nullptr;
    g_pPlayer = nullptr;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Gracz 0 przestal byc wrogiem\n"), std::string::npos);
}

TEST(EnemiesTest, AddRaisesLevelsIsEnemyAndTickLetsThemGo) {
    testing::internal::CaptureStdout();
    {
        CEnemies enemies(nullptr);
        EXPECT_EQ(enemies.Add(7, 0), 0);
        EXPECT_EQ(enemies.Count(), 0);
        EXPECT_EQ(enemies.Add(7, 1), 1);
        EXPECT_EQ(enemies.Find(7)->level, 1);
        EXPECT_EQ(enemies.Add(7, 5), 5);
        EXPECT_EQ(enemies.Find(7)->level, 2);
        EXPECT_EQ(enemies.Add(7, 50), 50);
        EXPECT_EQ(enemies.Find(7)->level, 3);
        EXPECT_EQ(enemies.Add(7, 50), 50);
        EXPECT_EQ(enemies.Find(7)->level, 3);
        EXPECT_EQ(enemies.Add(7, 5), 10);
        EXPECT_EQ(enemies.IsEnemy(7, 9), 0);
        EXPECT_EQ(enemies.IsEnemy(8, 9), 9);
        for (int i = 0; i < 10; ++i) {
            enemies.Tick();
        }
        EXPECT_EQ(enemies.Count(), 1);
        enemies.Tick();
        EXPECT_EQ(enemies.Count(), 0);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Zostales wrogiem 7 na poziomie 3\n"), std::string::npos);
    EXPECT_NE(out.find("Uderzyles swojego wroga 7\n"), std::string::npos);
    EXPECT_NE(out.find("Gracz 7 przestal byc wrogiem\nGracz 0 przestal byc wrogiem\n"), std::string::npos);
}

} // namespace
