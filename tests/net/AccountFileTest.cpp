// The test server's account file: what accounts created and deleted, written and read back into the
// accounts of another server (names of any bytes; accounts and slots as a new account has them leave no
// line), each damaged line skipped with a problem naming it while the others are taken, a missing file
// holding nothing, and a file that cannot be read or written.

#include "tools/testserver/AccountFile.h"
#include "tests/engine/TestFiles.h"
#include "tools/gamedata/DemoCharacters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testserver::AccountCharacters;
using testserver::AccountFile;
using testserver::AccountMap;

// A new-character record as the client writes it: id, race, random, scale, name, title, two empty free
// texts, the bonuses and the appearance.
std::vector<uint8_t> keptRecord(int32_t id, const std::string& name) {
    std::vector<uint8_t> out;
    putLE32(out, static_cast<uint32_t>(id));
    out.push_back(1);
    putLE32(out, 777);
    putLE32(out, 0x3F800000);
    for (const auto& [text, size] : {std::pair<std::string, size_t>{name, 16}, {"the Kept", 32}}) {
        std::vector<uint8_t> field(size, 0);
        std::memcpy(field.data(), text.data(), std::min(text.size(), size - 1));
        out.insert(out.end(), field.begin(), field.end());
    }
    out.insert(out.end(), {0, 0, 0, 0});
    out.insert(out.end(), 14 * 4 + 10, 0);
    return out;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        text += "0123456789abcdef"[byte >> 4];
        text += "0123456789abcdef"[byte & 15];
    }
    return text;
}

std::shared_ptr<AccountCharacters> accountAfter(const std::vector<std::vector<uint8_t>>& commands) {
    auto made = std::make_shared<AccountCharacters>();
    for (const std::vector<uint8_t>& command : commands) {
        EXPECT_EQ(made->store(command), 1);
    }
    return made;
}

// The slots' ids of the account "demo" (a new account's when the map lacks it).
std::array<int32_t, 3> demoIds(const AccountMap& accounts) {
    const auto found = accounts.find("demo");
    const AccountCharacters fresh;
    const AccountCharacters& held = found != accounts.end() ? *found->second : fresh;
    return {held.slot(0).id, held.slot(1).id, held.slot(2).id};
}

TEST(AccountFile, WhatAccountsCreatedAndDeletedIsReadBackByAnotherServer) {
    ScratchDir dir("account_file");
    const std::string path = dir.path("accounts.txt");
    AccountMap accounts;
    // Brannoc deleted, Wren in the slot he left, Ash created and deleted again.
    accounts["demo"] = accountAfter({keptRecord(70002, ""), keptRecord(0, "Wren"), keptRecord(0, "Ash"),
                                     keptRecord(AccountCharacters::kCreatedId + 1, "")});
    // Rook in the free slot, Tessaly deleted, Finch stored over Brannoc under his id.
    accounts["x y%z\n"] =
        accountAfter({keptRecord(0, "Rook"), keptRecord(kDemoCharacterId, ""), keptRecord(70002, "Finch")});
    accounts[""] = accountAfter({keptRecord(0, "Nameless")});
    accounts["untouched"] = accountAfter({});
    std::string error;
    ASSERT_TRUE(AccountFile::write(path, accounts, error)) << error;

    const std::vector<uint8_t> bytes = readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\ndemo 1 70010 " + hexText(keptRecord(0, "Wren")) + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nx%20y%25z%0A 0 free\nx%20y%25z%0A 1 70002 "), std::string::npos) << text;
    EXPECT_NE(text.find("\n% 2 70010 "), std::string::npos) << text;
    EXPECT_EQ(text.find("untouched"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    AccountMap again;
    const AccountFile::Reading reading = AccountFile::read(path, again);
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front();
    EXPECT_EQ(reading.slots, 1 + 3 + 1); // demo's Wren; the freed slot, Finch and Rook; Nameless
    EXPECT_EQ(again.count("untouched"), 0u);
    for (const char* name : {"demo", "x y%z\n", ""}) {
        ASSERT_EQ(again.count(name), 1u) << name;
        for (int index = 0; index < AccountCharacters::kSlots; ++index) {
            const AccountCharacters::Slot& want = accounts[name]->slot(index);
            const AccountCharacters::Slot& got = again[name]->slot(index);
            EXPECT_EQ(got.id, want.id) << name << ' ' << index;
            EXPECT_EQ(got.created, want.created) << name << ' ' << index;
            EXPECT_EQ(got.character.name, want.character.name) << name << ' ' << index;
            EXPECT_EQ(got.character.title, want.character.title) << name << ' ' << index;
            EXPECT_EQ(got.record, want.record) << name << ' ' << index;
        }
    }
    // The next character of an account read back takes an id none of its slots holds.
    EXPECT_EQ(again["x y%z\n"]->store(keptRecord(0, "Wren")), 1);
    EXPECT_EQ(again["x y%z\n"]->slot(0).id, AccountCharacters::kCreatedId + 1);
}

TEST(AccountFile, EachDamagedLineIsSkippedWithAProblemAndTheOthersTaken) {
    const std::string wren = "demo 2 70010 " + hexText(keptRecord(0, "Wren")) + "\n";
    std::string manyLines;
    for (size_t line = 0; line < AccountFile::kMaxLines - 1; ++line) {
        manyLines += "# kept\n";
    }
    struct Case {
        std::string text;
        std::vector<std::string> problems; // each a part of the problem in that place
        std::array<int32_t, 3> ids;
    };
    const std::array<int32_t, 3> start = {kDemoCharacterId, 70002, 0};
    const std::array<int32_t, 3> withWren = {kDemoCharacterId, 70002, 70010};
    const Case cases[] = {
        {"", {}, start},
        {"# a comment\n\n   \n" + wren, {}, withWren},
        {"demo 1 free\r\n" + wren.substr(0, wren.size() - 1) + "\r\n", {}, {kDemoCharacterId, 0, 70010}},
        {"demo 2\n" + wren, {"line 1: not an account, a slot and a character"}, withWren},
        {"demo 2 70010 " + hexText(keptRecord(0, "Wren")) + " more\n", {"line 1: not an account"}, start},
        {"demo 1 gone\n", {"line 1: not an account"}, start},
        {std::string("demo 1 free\0x\n", 14), {"line 1: not an account"}, start},
        {"demo 2 70010 abc\n", {"line 1: bad hex"}, start},
        {"demo 2 70010 zz" + hexText(keptRecord(0, "Wren")).substr(2) + "\n", {"line 1: bad hex"}, start},
        {"demo 2 70010 0102\n", {"line 1: no character record the server takes under id 70010"}, start},
        {"demo 2 70010 " + hexText(keptRecord(0, "")) + "\n", {"line 1: no character record"}, start},
        {"demo 2 70002 " + hexText(keptRecord(0, "Wren")) + "\n", {"line 1: no character record"}, start},
        {"demo 2 x7 " + hexText(keptRecord(0, "Wren")) + "\n", {"line 1: bad character id x7"}, start},
        {"demo 2 0 " + hexText(keptRecord(0, "Wren")) + "\n", {"line 1: bad character id 0"}, start},
        {"demo 3 free\ndemo -1 free\ndemo 01 free\n",
         {"line 1: slot 3 is not 0 to 2", "line 2: slot -1 is not", "line 3: slot 01 is not"},
         start},
        {wren + "demo 2 free\n", {"line 2: slot 2 of the account given twice"}, withWren},
        // A line skipped leaves its slot to a later one.
        {"demo 2 70010 00\n" + wren, {"line 1: no character record"}, withWren},
        {"de%zzmo 1 free\ndemo% 1 free\n%4 1 free\n" + wren,
         {"line 1: bad account name", "line 2: bad account name", "line 3: bad account name"},
         withWren},
        {"demo 1 free " + std::string(AccountFile::kMaxLineBytes, 'a') + "\n" + wren,
         {"line 1: longer than 4096 bytes"},
         withWren},
        {wren + manyLines + "demo 1 free\n" + wren, {"line 3001: more than 3000 lines"}, withWren},
        {"\xff\xfe\x01\x02\n" + wren, {"line 1: not an account"}, withWren},
    };
    ScratchDir dir("account_file_damage");
    const std::string path = dir.path("accounts.txt");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        writeBytes(path, bytesOf(c.text));
        AccountMap accounts;
        const AccountFile::Reading reading = AccountFile::read(path, accounts);
        ASSERT_EQ(reading.problems.size(), c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_NE(reading.problems[i].find("accounts " + path + " " + c.problems[i]), std::string::npos)
                << reading.problems[i];
        }
        EXPECT_EQ(demoIds(accounts), c.ids);
    }
}

TEST(AccountFile, AMissingFileHoldsNothingAndAFailedWriteKeepsTheOldFile) {
    ScratchDir dir("account_file_places");
    AccountMap accounts;
    AccountFile::Reading reading = AccountFile::read(dir.path("none.txt"), accounts);
    EXPECT_EQ(reading.slots, 0);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_TRUE(accounts.empty());

    std::filesystem::create_directories(dir.path("folder/inside"));
    reading = AccountFile::read(dir.path("folder"), accounts);
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_NE(reading.problems[0].find("cannot be read"), std::string::npos) << reading.problems[0];

    accounts["demo"] = accountAfter({keptRecord(0, "Wren")});
    std::string error;
    EXPECT_FALSE(AccountFile::write(dir.path("missing/accounts.txt"), accounts, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // A path the new file cannot be renamed over: it stays, and no temporary file is left.
    EXPECT_FALSE(AccountFile::write(dir.path("folder"), accounts, error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("folder/inside")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("folder.new")));
}

} // namespace
