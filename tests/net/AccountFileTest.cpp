// The test server's account file: what accounts created and deleted, written and read back into the
// accounts of another server (names of any bytes; accounts and slots as a new account has them leave no
// line), each damaged line skipped with a problem naming it while the others are taken and kept as it was
// at the next write, the bounds of a line, of the slots and of the problems named, one server at a time
// on a file whatever links name it, the temporary files of ended writes, a missing file holding nothing,
// and a file that cannot be read or written.

#include "tools/testserver/AccountFile.h"
#include "tests/engine/TestFiles.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/testserver/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testserver::AccountCharacters;
using testserver::AccountFile;
using testserver::AccountMap;

// A new-character record as the client writes it: id, race, random, scale, name, title, the two free
// texts (both empty unless given), the bonuses and the appearance.
std::vector<uint8_t> keptRecord(int32_t id, const std::string& name, const std::string& freeText = "") {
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
    for (int text = 0; text < 2; ++text) {
        out.push_back(static_cast<uint8_t>(freeText.size()));
        out.insert(out.end(), freeText.begin(), freeText.end());
        out.push_back(0);
    }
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

// The names of the files in the folder, in order.
std::vector<std::string> filesIn(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The same accounts with the same slots (a slot as its record made it).
void expectSameSlots(const AccountMap& want, const AccountMap& got) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, account] : want) {
        const auto found = got.find(name);
        ASSERT_NE(found, got.end()) << name.substr(0, 40);
        for (int index = 0; index < AccountCharacters::kSlots; ++index) {
            const AccountCharacters::Slot& wanted = account->slot(index);
            const AccountCharacters::Slot& held = found->second->slot(index);
            const std::string where = name.substr(0, 40) + " " + std::to_string(index);
            EXPECT_EQ(held.id, wanted.id) << where;
            EXPECT_EQ(held.created, wanted.created) << where;
            EXPECT_EQ(held.character.name, wanted.character.name) << where;
            EXPECT_EQ(held.character.title, wanted.character.title) << where;
            EXPECT_EQ(held.record, wanted.record) << where;
        }
    }
}

// The slots' ids of the account "demo" (a new account's when the map lacks it).
std::array<int32_t, 3> demoIds(const AccountMap& accounts) {
    const auto found = accounts.find("demo");
    const AccountCharacters fresh;
    const AccountCharacters& held = found != accounts.end() ? *found->second : fresh;
    return {held.slot(0).id, held.slot(1).id, held.slot(2).id};
}

// The lines of the text that the reading did not take: its comments but the server's heading, and the
// lines its problems name (with those after the slots' bound).
std::vector<std::string> linesNotTaken(const std::string& text, const AccountFile::Reading& reading) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::vector<std::string> notTaken;
    size_t from = lines.size();
    for (const std::string& problem : reading.problems) {
        const size_t at = problem.find(" line ");
        const size_t number = std::stoul(problem.substr(at + 6));
        if (problem.find("more than 3000 slots") != std::string::npos) {
            from = number - 1;
        } else {
            notTaken.push_back(lines[number - 1]);
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if ((i >= from && !lines[i].empty()) ||
            (lines[i].rfind('#', 0) == 0 && lines[i].rfind("# The characters the test server", 0) != 0)) {
            notTaken.push_back(lines[i]);
        }
    }
    return notTaken;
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
    ASSERT_TRUE(AccountFile(path).write(accounts, error)) << error;

    const std::vector<uint8_t> bytes = readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\ndemo 1 70010 " + hexText(keptRecord(0, "Wren")) + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nx%20y%25z%0A 0 free\nx%20y%25z%0A 1 70002 "), std::string::npos) << text;
    EXPECT_NE(text.find("\n% 2 70010 "), std::string::npos) << text;
    EXPECT_EQ(text.find("untouched"), std::string::npos) << text;
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"accounts.txt"});

    AccountMap again;
    const AccountFile::Reading reading = AccountFile(path).read(again);
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front();
    EXPECT_EQ(reading.slots, 1 + 3 + 1); // demo's Wren; the freed slot, Finch and Rook; Nameless
    EXPECT_EQ(again.count("untouched"), 0u);
    accounts.erase("untouched");
    expectSameSlots(accounts, again);
    // The next character of an account read back takes an id none of its slots holds.
    EXPECT_EQ(again["x y%z\n"]->store(keptRecord(0, "Wren")), 1);
    EXPECT_EQ(again["x y%z\n"]->slot(0).id, AccountCharacters::kCreatedId + 1);
}

// Each case is read, written again and read again: the second reading takes the same slots, and every
// line that the first did not take (a comment, or a line with a problem) is in the file as it was.
TEST(AccountFile, EachDamagedLineIsSkippedWithAProblemTheOthersTakenAndItKeptAsItWas) {
    const std::string wren = "demo 2 70010 " + hexText(keptRecord(0, "Wren")) + "\n";
    std::string manyLines;
    std::string allSlots;
    for (size_t line = 0; line < AccountFile::kMaxSlots; ++line) {
        manyLines += "# a comment counts as no slot\n";
        allSlots += "a" + std::to_string(line / 2) + " " + std::to_string(line % 2) + " free\n";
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
        {wren + manyLines + "demo 1 free\n", {}, {kDemoCharacterId, 0, 70010}},
        {allSlots + "demo 1 free\n# a note\n" + wren, {"line 3001: more than 3000 slots"}, start},
        {"# The characters the test server's accounts created: ACCOUNT SLOT ID RECORD-HEX, or ACCOUNT SLOT "
         "free\n" +
             wren,
         {},
         withWren},
        {"\xff\xfe\x01\x02\n" + wren, {"line 1: not an account"}, withWren},
    };
    ScratchDir dir("account_file_damage");
    const std::string path = dir.path("accounts.txt");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        writeBytes(path, bytesOf(c.text));
        AccountMap accounts;
        AccountFile file(path);
        const AccountFile::Reading reading = file.read(accounts);
        ASSERT_EQ(reading.problems.size(), c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_NE(reading.problems[i].find("accounts " + path + " " + c.problems[i]), std::string::npos)
                << reading.problems[i];
        }
        EXPECT_EQ(demoIds(accounts), c.ids);

        std::string error;
        ASSERT_TRUE(file.write(accounts, error)) << error;
        AccountMap again;
        EXPECT_EQ(AccountFile(path).read(again).slots, reading.slots);
        EXPECT_EQ(demoIds(again), c.ids);
        const std::vector<uint8_t> written = readBytes(path);
        const std::string rewritten = "\n" + std::string(written.begin(), written.end());
        for (const std::string& line : linesNotTaken(c.text, reading)) {
            EXPECT_NE(rewritten.find("\n" + line + "\n"), std::string::npos) << line.substr(0, 60);
        }
    }
}

// An account whose slot 2 holds the record under the id.
std::shared_ptr<AccountCharacters> accountWith(int32_t id, const std::vector<uint8_t>& record) {
    auto made = std::make_shared<AccountCharacters>();
    EXPECT_TRUE(made->restore(2, id, record));
    return made;
}

// That many slots changed, three to an account (the last one's fewer).
AccountMap slotsOf(size_t count) {
    AccountMap accounts;
    for (size_t at = 0; at < count; at += 3) {
        auto made = std::make_shared<AccountCharacters>();
        for (int slot = 0; slot < AccountCharacters::kSlots && at + static_cast<size_t>(slot) < count;
             ++slot) {
            EXPECT_TRUE(made->restore(slot, 70010 + slot, keptRecord(0, "Wren")));
        }
        accounts["a" + std::to_string(at / 3)] = made;
    }
    return accounts;
}

// The slots that differ from a new account's.
int changedSlots(const AccountMap& accounts) {
    int changed = 0;
    for (const auto& [name, account] : accounts) {
        for (int index = 0; index < AccountCharacters::kSlots; ++index) {
            changed += account->atStart(index) ? 0 : 1;
        }
    }
    return changed;
}

// A name (a ninth of it bytes written as %XX) that makes the line of slot 2 holding the record under the id
// that many bytes long.
std::string nameForLine(size_t bytes, int32_t id, const std::vector<uint8_t>& record) {
    const size_t escaped =
        bytes - (std::string(" 2 ").size() + std::to_string(id).size() + 1 + 2 * record.size());
    const size_t coded = escaped / 9;
    return std::string(coded, '\x01') + std::string(escaped - 3 * coded, 'n');
}

// Each case's accounts written over a file that held a comment, read, written again by the reader and read
// again: the same slots each time, nothing skipped, the comment kept. A write whose lines the read would not
// take back (one too long, more slots than it takes) is refused and leaves the file as it was. The log-in
// takes a name only when even the longest record under the longest id makes a line the read takes.
TEST(AccountFile, TheSameSlotsAfterWriteReadWriteReadOrTheWriteRefused) {
    const std::vector<uint8_t> wren = keptRecord(0, "Wren");
    const std::vector<uint8_t> longest = keptRecord(0, "Wren", std::string(255, 't'));
    ASSERT_EQ(longest.size(), character::kNewCharacterMaxBytes);
    const int32_t longestId = std::numeric_limits<int32_t>::min();
    const size_t bound = AccountFile::kMaxLineBytes;
    struct Case {
        const char* what;
        AccountMap accounts;
        bool namesFit;       // AccountFile::nameFits for each of its names
        std::string refusal; // a part of write()'s error; empty: written
    };
    const Case cases[] = {
        {"a name that begins with #", {{"#x", accountWith(70010, wren)}}, true, ""},
        {"the name #", {{"#", accountWith(70010, wren)}}, true, ""},
        {"a line one byte under the bound",
         {{nameForLine(bound - 1, 70010, wren), accountWith(70010, wren)}},
         false,
         ""},
        {"a line at the bound", {{nameForLine(bound, 70010, wren), accountWith(70010, wren)}}, false, ""},
        {"a line one byte over the bound",
         {{nameForLine(bound + 1, 70010, wren), accountWith(70010, wren)}},
         false,
         "needs a line longer than 4096 bytes"},
        {"the longest line of a name the log-in takes",
         {{nameForLine(bound, longestId, longest), accountWith(longestId, longest)}},
         true,
         ""},
        {"the longest line of a name one byte longer",
         {{nameForLine(bound + 1, longestId, longest), accountWith(longestId, longest)}},
         false,
         "needs a line longer than 4096 bytes"},
        {"2,999 slots", slotsOf(2999), true, ""},
        {"3,000 slots", slotsOf(3000), true, ""},
        {"3,001 slots", slotsOf(3001), true, "not written: more than 3000 slots"},
    };
    const std::string before = "# held before\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, account] : c.accounts) {
            EXPECT_EQ(AccountFile::nameFits(name), c.namesFit) << name.substr(0, 40);
        }
        ScratchDir dir("account_file_bounds");
        const std::string path = dir.path("accounts.txt");
        writeBytes(path, bytesOf(before));
        AccountFile file(path);
        AccountMap none;
        ASSERT_TRUE(file.read(none).problems.empty());
        std::string error;
        const bool written = file.write(c.accounts, error);
        EXPECT_EQ(written, c.refusal.empty()) << error;
        if (!written) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(readBytes(path), bytesOf(before));
            EXPECT_EQ(filesIn(dir), std::vector<std::string>{"accounts.txt"});
            continue;
        }
        for (int round = 0; round < 2; ++round) {
            AccountMap again;
            AccountFile reader(path);
            const AccountFile::Reading reading = reader.read(again);
            EXPECT_TRUE(reading.problems.empty()) << reading.problems.front();
            EXPECT_EQ(reading.slots, changedSlots(c.accounts));
            expectSameSlots(c.accounts, again);
            ASSERT_TRUE(reader.write(again, error)) << error;
        }
        const std::vector<uint8_t> bytes = readBytes(path);
        EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("\n" + before), std::string::npos);
    }
}

// One server at a time on a file: a second is refused while the first lives and takes the file after it.
// Each writes through a temporary file of its own process, so a temporary left beside the file by another
// is neither met nor touched.
TEST(AccountFile, TwoServersOnOneFile) {
    ScratchDir dir("account_file_lock");
    const std::string path = dir.path("accounts.txt");
    {
        testserver::TestServer first;
        testserver::TestServer second;
        ASSERT_TRUE(first.setAccountFile(path).has_value());
        EXPECT_FALSE(second.setAccountFile(path).has_value());
        ASSERT_FALSE(second.logLines().empty());
        EXPECT_EQ(second.logLines().back(),
                  "accounts: " + path + " is held by another server (" + path + ".lock)");
        std::string error;
        AccountFile writer(path);
        EXPECT_FALSE(writer.lock(error));
    }
    testserver::TestServer third;
    const std::optional<AccountFile::Reading> reading = third.setAccountFile(path);
    ASSERT_TRUE(reading.has_value());
    EXPECT_TRUE(reading->problems.empty());

    AccountFile writer(dir.path("other.txt"));
    std::string error;
    ASSERT_TRUE(writer.lock(error)) << error;
    ASSERT_TRUE(writer.write({{"demo", accountAfter({keptRecord(0, "Wren")})}}, error)) << error;
    writeBytes(dir.path("other.txt.new"), bytesOf("another's"));
    ASSERT_TRUE(writer.write({{"demo", accountAfter({keptRecord(0, "Ash")})}}, error)) << error;
    EXPECT_EQ(readBytes(dir.path("other.txt.new")), bytesOf("another's"));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"accounts.txt.lock", "other.txt", "other.txt.lock",
                                                      "other.txt.new"}));
}

// The lines not taken are kept up to kMaxKeptBytes (each with its line end): a file that holds more is read
// as ever but never written again, so that nothing it holds is lost.
TEST(AccountFile, AFileWithMoreLinesNotTakenThanCanBeKeptIsNotWrittenAgain) {
    const std::string wren = "demo 2 70010 " + hexText(keptRecord(0, "Wren")) + "\n";
    struct Case {
        size_t longLine; // the bytes of a line not taken, before Wren's
        bool kept;
    };
    const Case cases[] = {
        {AccountFile::kMaxKeptBytes - 1, true},
        {AccountFile::kMaxKeptBytes, false},
        {AccountFile::kMaxKeptBytes + 10, false},
    };
    ScratchDir dir("account_file_kept");
    const std::string path = dir.path("accounts.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longLine);
        const std::string text = std::string(c.longLine, 'x') + "\n" + wren;
        writeBytes(path, bytesOf(text));
        AccountMap accounts;
        AccountFile file(path);
        const AccountFile::Reading reading = file.read(accounts);
        EXPECT_EQ(reading.slots, 1);
        EXPECT_EQ(demoIds(accounts), (std::array<int32_t, 3>{kDemoCharacterId, 70002, 70010}));
        ASSERT_EQ(reading.problems.size(), c.kept ? 1u : 2u);
        EXPECT_NE(reading.problems[0].find("line 1: longer than 4096 bytes"), std::string::npos);
        std::string error;
        EXPECT_EQ(file.write(accounts, error), c.kept) << error;
        if (c.kept) {
            const std::vector<uint8_t> written = readBytes(path);
            EXPECT_NE(
                std::string(written.begin(), written.end()).find("\n" + std::string(c.longLine, 'x') + "\n"),
                std::string::npos);
            continue;
        }
        EXPECT_NE(reading.problems[1].find("line 1: the lines not taken hold more than " +
                                           std::to_string(AccountFile::kMaxKeptBytes) +
                                           " bytes; the file is not written again"),
                  std::string::npos)
            << reading.problems[1];
        EXPECT_NE(error.find("not written: " + path + " holds lines that the server could not keep"),
                  std::string::npos)
            << error;
        EXPECT_EQ(readBytes(path), bytesOf(text));
    }
}

TEST(AccountFile, AMissingFileHoldsNothingAndAFailedWriteKeepsTheOldFile) {
    ScratchDir dir("account_file_places");
    AccountMap accounts;
    AccountFile::Reading reading = AccountFile(dir.path("none.txt")).read(accounts);
    EXPECT_EQ(reading.slots, 0);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_TRUE(accounts.empty());

    std::filesystem::create_directories(dir.path("folder/inside"));
    writeBytes(dir.path("unreadable.txt"), bytesOf("demo 1 free\n"));
    std::filesystem::permissions(dir.path("unreadable.txt"), std::filesystem::perms::none);
    std::vector<std::string> unreadable = {dir.path("folder")};
    // (The superuser reads a file whatever its permissions say.)
    if (geteuid() != 0) {
        unreadable.push_back(dir.path("unreadable.txt"));
    }
    accounts["demo"] = accountAfter({keptRecord(0, "Wren")});
    std::string error;
    for (const std::string& path : unreadable) {
        SCOPED_TRACE(path);
        AccountFile unread(path);
        AccountMap none;
        reading = unread.read(none);
        ASSERT_EQ(reading.problems.size(), 1u);
        EXPECT_NE(reading.problems[0].find("cannot be read"), std::string::npos) << reading.problems[0];
        // What could not be read is never written over, and the refusal says why.
        EXPECT_FALSE(unread.write(accounts, error));
        EXPECT_EQ(error, "not written: " + path + " could not be read");
    }
    std::filesystem::remove(dir.path("unreadable.txt"));

    EXPECT_FALSE(AccountFile(dir.path("missing/accounts.txt")).write(accounts, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // A path the new file cannot be renamed over: it stays, and no temporary file is left.
    EXPECT_FALSE(AccountFile(dir.path("folder")).write(accounts, error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("folder/inside")));
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"folder"});
}

// A file of that many lines of one damaged byte, written a megabyte at a time.
void writeDamagedLines(const std::string& path, size_t lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string megabyte;
    while (megabyte.size() < (1 << 20)) {
        megabyte += "x\n";
    }
    for (size_t left = lines; left > 0;) {
        const size_t now = std::min(left, megabyte.size() / 2);
        out.write(megabyte.data(), static_cast<std::streamsize>(2 * now));
        left -= now;
    }
}

// The highest resident memory of the process so far, in kilobytes.
long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The first kNamedLines lines not taken are named one by one and the rest counted in one problem, so
// that a file of millions of damaged lines costs a bounded log: the bound exactly and one past.
TEST(AccountFile, TheFirstDamagedLinesAreNamedAndTheRestCounted) {
    const std::string wren = "demo 2 70010 " + hexText(keptRecord(0, "Wren")) + "\n";
    ScratchDir dir("account_file_named");
    const std::string path = dir.path("accounts.txt");
    for (const size_t damaged : {AccountFile::kNamedLines, AccountFile::kNamedLines + 1}) {
        SCOPED_TRACE(damaged);
        std::string text;
        for (size_t line = 0; line < damaged; ++line) {
            text += "damaged " + std::to_string(line) + "\n";
        }
        writeBytes(path, bytesOf(text + wren));
        AccountMap accounts;
        AccountFile file(path);
        const AccountFile::Reading reading = file.read(accounts);
        EXPECT_EQ(reading.slots, 1);
        const size_t more = damaged - AccountFile::kNamedLines;
        ASSERT_EQ(reading.problems.size(), AccountFile::kNamedLines + (more > 0 ? 1 : 0));
        EXPECT_NE(reading.problems[AccountFile::kNamedLines - 1].find(
                      " line " + std::to_string(AccountFile::kNamedLines) + ": not an account"),
                  std::string::npos);
        if (more > 0) {
            EXPECT_EQ(reading.problems.back(),
                      "accounts " + path +
                          ": 1 more lines skipped, kept as they are; only the first 100 are named");
        }
        // Named or not, each is written again as it was.
        std::string error;
        ASSERT_TRUE(file.write(accounts, error)) << error;
        const std::vector<uint8_t> written = readBytes(path);
        EXPECT_NE(std::string(written.begin(), written.end()).find(text), std::string::npos);
    }
}

// The server's log keeps its last lines up to its limit: the limit exactly and one past.
TEST(AccountFile, TheServersLogKeepsItsLastLines) {
    ScratchDir dir("account_file_log");
    const std::string path = dir.path("accounts.txt");
    writeBytes(path, bytesOf("one\ntwo\nthree\n"));
    for (const size_t limit : {size_t{3}, size_t{2}}) {
        SCOPED_TRACE(limit);
        testserver::TestServer server;
        server.setLogLimit(limit);
        ASSERT_TRUE(server.setAccountFile(path).has_value());
        const std::vector<std::string> lines = server.logLines();
        ASSERT_EQ(lines.size(), limit);
        EXPECT_NE(lines.back().find("line 3: not an account"), std::string::npos) << lines.back();
        EXPECT_NE(lines.front().find(limit == 3 ? "line 1: " : "line 2: "), std::string::npos)
            << lines.front();
    }
}

// Ten million damaged lines (20 MB): the server takes the file with a log of a hundred lines and one
// count, keeps none of them once they pass what can be kept, and refuses to write the file again.
TEST(AccountFile, TenMillionDamagedLinesCostABoundedLog) {
    constexpr size_t kLines = 10'000'000;
    ScratchDir dir("account_file_millions");
    const std::string path = dir.path("accounts.txt");
    writeDamagedLines(path, kLines);
    ASSERT_EQ(std::filesystem::file_size(path), 2 * kLines);
    const long before = peakMemoryKb();
    testserver::TestServer server;
    const std::optional<AccountFile::Reading> reading = server.setAccountFile(path);
    // Far less than a string a line: what can be kept and the reading's buffers.
    EXPECT_LT(peakMemoryKb() - before, 100 * 1024);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->slots, 0);
    ASSERT_EQ(reading->problems.size(), AccountFile::kNamedLines + 2);
    const size_t pastKept = AccountFile::kMaxKeptBytes / 2 + 1;
    EXPECT_EQ(reading->problems[AccountFile::kNamedLines],
              "accounts " + path + " line " + std::to_string(pastKept) +
                  ": the lines not taken hold more than " + std::to_string(AccountFile::kMaxKeptBytes) +
                  " bytes; the file is not written again, and no change is kept");
    EXPECT_EQ(reading->problems.back(),
              "accounts " + path + ": " + std::to_string(kLines - AccountFile::kNamedLines) +
                  " more lines skipped, kept as they are; only the first 100 are named");
    EXPECT_EQ(server.logLines(), reading->problems);
    std::filesystem::remove(path);
}

// A file given through a symbolic link is the link's target: a second server on the file, or on another
// link to it, does not start, and a write replaces the target and leaves the link a link (also when the
// target does not exist yet, or the link sits in a linked folder and names its target relative to that).
// The lock file stays beside the target. A file of two names (a hard link) is not taken by a server, nor
// written, since a write would replace it under one name only. Links that go round are refused.
TEST(AccountFile, AFileThroughLinks) {
    namespace fs = std::filesystem;
    ScratchDir dir("account_file_links");
    fs::create_directories(dir.path("real/deep"));
    const std::string target = dir.path("real/accounts.txt");
    writeBytes(target, bytesOf("# held before\n"));
    fs::create_symlink(target, dir.path("link.txt"));
    fs::create_symlink("real", dir.path("folder"));
    // hop/relative.txt is real/deep/relative.txt, whose "../accounts.txt" is real/accounts.txt.
    fs::create_symlink("real/deep", dir.path("hop"));
    fs::create_symlink("../accounts.txt", dir.path("real/deep/relative.txt"));
    fs::create_symlink(dir.path("link.txt"), dir.path("chain.txt"));
    const AccountMap wren = {{"demo", accountAfter({keptRecord(0, "Wren")})}};
    std::string error;
    for (const std::string& second : {target, dir.path("link.txt"), dir.path("hop/relative.txt"),
                                      dir.path("chain.txt"), dir.path("folder/accounts.txt")}) {
        SCOPED_TRACE(second);
        for (const std::string& first : {target, dir.path("link.txt")}) {
            testserver::TestServer holder;
            testserver::TestServer other;
            ASSERT_TRUE(holder.setAccountFile(first).has_value());
            ASSERT_FALSE(other.setAccountFile(second).has_value());
            EXPECT_EQ(other.logLines().back(),
                      "accounts: " + second + " is held by another server (" + target + ".lock)");
        }
        AccountFile writer(second);
        EXPECT_EQ(writer.target(), target);
        ASSERT_TRUE(writer.lock(error)) << error;
        AccountMap accounts;
        ASSERT_TRUE(writer.read(accounts).problems.empty());
        ASSERT_TRUE(writer.write(wren, error)) << error;
        const std::vector<uint8_t> written = readBytes(target);
        EXPECT_NE(std::string(written.begin(), written.end()).find("\n# held before\n"), std::string::npos);
        for (const char* link : {"link.txt", "chain.txt", "folder", "hop", "real/deep/relative.txt"}) {
            EXPECT_TRUE(fs::is_symlink(dir.path(link))) << link;
        }
        writeBytes(target, bytesOf("# held before\n"));
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"chain.txt", "folder", "hop", "link.txt", "real"}));
    EXPECT_EQ(fs::exists(dir.path("real/accounts.txt.lock")), true);

    // A link to a file not made yet: the first write makes the target.
    fs::create_symlink("later.txt", dir.path("real/ahead.txt"));
    AccountFile ahead(dir.path("real/ahead.txt"));
    ASSERT_TRUE(ahead.lock(error)) << error;
    ASSERT_TRUE(ahead.write(wren, error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.path("real/ahead.txt")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path("real/later.txt"))));

    // Two names of one file.
    fs::create_hard_link(target, dir.path("hard.txt"));
    const std::vector<uint8_t> before = readBytes(target);
    for (const std::string& name : {target, dir.path("hard.txt"), dir.path("link.txt")}) {
        SCOPED_TRACE(name);
        testserver::TestServer server;
        ASSERT_FALSE(server.setAccountFile(name).has_value());
        const std::string realName = name == dir.path("hard.txt") ? name : target;
        EXPECT_EQ(server.logLines().back(),
                  "accounts: " + realName +
                      " has 2 names (hard links): a write replaces it under one of them and the others would "
                      "keep the old text; give the server one name, or a symbolic link");
        EXPECT_FALSE(AccountFile(name).write(wren, error));
        EXPECT_EQ(error.rfind("not written: " + realName + " has 2 names", 0), 0u) << error;
    }
    EXPECT_EQ(readBytes(dir.path("hard.txt")), before);
    EXPECT_EQ(readBytes(target), before);

    fs::create_symlink("round.b", dir.path("round.a"));
    fs::create_symlink("round.a", dir.path("round.b"));
    testserver::TestServer round;
    ASSERT_FALSE(round.setAccountFile(dir.path("round.a")).has_value());
    EXPECT_EQ(round.logLines().back(),
              "accounts: cannot follow the links of " + dir.path("round.a") + ": more than 40");
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A server killed in a write leaves its temporary file beside the file; the next server to take the
// file removes those of ended processes (and of its own id, which no other live process holds) and
// leaves every other file as it is.
TEST(AccountFile, TheTemporariesOfEndedWritesGoAtTheNextStart) {
    ScratchDir dir("account_file_left");
    std::filesystem::create_directories(dir.path("real"));
    const std::string path = dir.path("real/accounts.txt");
    std::filesystem::create_symlink(path, dir.path("link.txt"));
    const std::string ended = std::to_string(endedProcess());
    const std::string alive = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    const std::vector<std::string> left = {"accounts.txt." + ended + ".new", "accounts.txt." + own + ".new"};
    const std::vector<std::string> kept = {"accounts.txt",
                                           "accounts.txt." + alive + ".new",
                                           "accounts.txt.new",
                                           "accounts.txt.1x.new",
                                           "accounts.txt.-" + ended + ".new",
                                           "other.txt." + ended + ".new",
                                           "accounts.txt." + ended + ".old"};
    for (const std::string& name : left) {
        writeBytes(dir.path("real/" + name), bytesOf("demo 1 fr"));
    }
    for (const std::string& name : kept) {
        writeBytes(dir.path("real/" + name), bytesOf("# kept\n"));
    }
    testserver::TestServer server;
    ASSERT_TRUE(server.setAccountFile(dir.path("link.txt")).has_value());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path("real"))) {
        files.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected = kept;
    expected.push_back("accounts.txt.lock");
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    const std::vector<std::string> lines = server.logLines();
    for (const std::string& name : left) {
        const std::string pid = name.substr(13, name.size() - 13 - 4);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "accounts: removed " + dir.path("real/" + name) +
                                ", left by an ended write of process " + pid),
                  lines.end())
            << name;
    }
}

} // namespace
