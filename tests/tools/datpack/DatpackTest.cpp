/*
 * Runs the datpack command-line tool as a separate process and checks what it leaves behind: exit
 * code, printed text, extracted trees and archives. The fixture turns an argument list into a
 * shell command, captures both output streams in its scratch folder and hands them back as one
 * result. Expected values come from outside the tool, from bytes held in memory, the archive
 * fixtures and CArchiveFile, so a mistake shared by the tool's create and extract commands can
 * still show. Failing runs go through one helper that demands the same error form from each.
 */
#include "engine/ArchiveFile.h"

#include "ArchiveFixtures.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string slurp(const std::string& path) {
    std::vector<uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Keys are paths relative to the root with forward slashes, so two trees compare equal wherever
// they lie. Directories add no key, so an empty one goes unnoticed.
std::map<std::string, std::vector<uint8_t>> treeOf(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            tree[entry.path().lexically_relative(root).generic_string()] = readBytes(entry.path().string());
        }
    }
    return tree;
}

std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Each third byte is the low byte of its index and the others are the generator's top
        // byte, so the data mixes a regular pattern with noise and is the same on each run.
        // noise(1, 2) is a single zero byte.
        data[i] = static_cast<uint8_t>(i % 3 ? seed >> 24 : i);
    }
    return data;
}

} // namespace

class Datpack : public ::testing::Test {
protected:
    // Each run overwrites the two capture files, so their text is read into the result before
    // returning. An exit code of -1 means the shell itself did not exit normally.
    ToolRun datpack(const std::vector<std::string>& args) {
        std::string command = quote(DATPACK_PATH);
        for (const std::string& arg : args) {
            command += " " + quote(arg);
        }
        command += " >" + quote(at("stdout.txt")) + " 2>" + quote(at("stderr.txt"));
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(at("stdout.txt")),
                slurp(at("stderr.txt"))};
    }
    void expectFailure(const std::vector<std::string>& args, const std::string& what) {
        ToolRun run = datpack(args);
        EXPECT_NE(run.exitCode, 0) << what;
        // rfind with position 0 matches only at the start. The prefix tells the tool's own report
        // from a shell message or a silent crash, which would also give a non-zero code.
        EXPECT_EQ(run.err.rfind("datpack: ", 0), 0u) << what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
        EXPECT_EQ(run.out, "") << what;
    }
    std::string at(const std::string& name) const { return dir.path(name); }
    ScratchDir dir{"datpack"};
};

TEST_F(Datpack, DirectoryRoundTripsByteForByte) {
    fs::path source = at("source");
    const std::map<std::string, std::vector<uint8_t>> files = {
        {"Textures/Stone.dds", noise(70000, 1)},
        {"Textures/sub dir/b.txt", bytesOf("text with spaces\r\n")},
        {"empty.bin", {}},
        {"a.txt", std::vector<uint8_t>(100000, 'a')},
        {"Z/last", noise(1, 2)},
    };
    for (const auto& [name, bytes] : files) {
        fs::create_directories((source / name).parent_path());
        writeBytes((source / name).string(), bytes);
    }
    ASSERT_EQ(datpack({"create", at("out.dat"), "--header-value", "4660", source.string()}).exitCode, 0);

    ToolRun list = datpack({"list", at("out.dat")});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::istringstream lines(list.out);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        uint32_t packed = 0;
        uint32_t unpacked = 0;
        std::string name;
        fields >> packed >> unpacked;
        // A name may hold spaces, as in "sub dir", so only the two sizes are read as words and the
        // rest of the line is the name.
        std::getline(fields >> std::ws, name);
        std::string key = name;
        std::replace(key.begin(), key.end(), '\\', '/');
        // Stops the test here on an unknown name, since files.at below would throw.
        ASSERT_TRUE(files.count(key)) << line;
        EXPECT_EQ(unpacked, files.at(key).size()) << line;
        EXPECT_EQ(packed, zlibPack(files.at(key)).size()) << line;
        names.push_back(name);
    }
    // Byte order, not alphabetical: capitals sort before small letters, so "Stone" precedes "sub
    // dir" and "Z" precedes "a.txt". Comparing the whole list also catches missing or repeated
    // entries, which the loop above would not.
    const std::vector<std::string> sorted = {"Textures\\Stone.dds", "Textures\\sub dir\\b.txt", "Z\\last",
                                             "a.txt", "empty.bin"};
    EXPECT_EQ(names, sorted);

    CArchiveFile archive;
    ASSERT_EQ(archive.Open(at("out.dat").c_str()), 5);
    EXPECT_EQ(archive.GetHeaderValue(), 4660);
    archive.Close();

    ASSERT_EQ(datpack({"extract", at("out.dat"), "-o", at("copy")}).exitCode, 0);
    EXPECT_EQ(treeOf(at("copy")), files);

    // The first name differs in case from the stored one. It must still match, and the file is
    // written under its stored spelling.
    ASSERT_EQ(
        datpack({"extract", at("out.dat"), "-o", at("some"), "TEXTURES\\SUB DIR\\B.TXT", "a.txt"}).exitCode,
        0);
    EXPECT_EQ(treeOf(at("some")), (std::map<std::string, std::vector<uint8_t>>{
                                      {"Textures/sub dir/b.txt", files.at("Textures/sub dir/b.txt")},
                                      {"a.txt", files.at("a.txt")}}));

    ASSERT_EQ(datpack({"convert", at("out.dat"), at("converted.dat")}).exitCode, 0);
    // With no header value given, conversion keeps 4660 from the source, so the result is
    // identical to it byte for byte.
    EXPECT_EQ(readBytes(at("converted.dat")), readBytes(at("out.dat")));
    ASSERT_EQ(datpack({"convert", at("out.dat"), at("other.dat"), "--header-value", "9"}).exitCode, 0);
    ASSERT_EQ(archive.Open(at("other.dat").c_str()), 5);
    EXPECT_EQ(archive.GetHeaderValue(), 9);
}

TEST_F(Datpack, ConvertsVersionOneArchives) {
    writeBytes(at("old.dat"), handArchive(1, {{"x\\y", bytesOf("why")}}));
    ASSERT_EQ(datpack({"convert", at("old.dat"), at("new.dat")}).exitCode, 0);
    ToolRun list = datpack({"list", at("new.dat")});
    EXPECT_EQ(list.out, std::to_string(zlibPack(bytesOf("why")).size()) + " 3 x\\y\n");
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(at("new.dat").c_str()), 1);
    EXPECT_EQ(archive.GetHeaderValue(), 65536);
}

TEST_F(Datpack, FailuresExitNonZeroWithOneLine) {
    fs::create_directories(at("src"));
    writeBytes(at("src/file"), bytesOf("data"));
    ASSERT_EQ(datpack({"create", at("good.dat"), at("src")}).exitCode, 0);
    std::vector<uint8_t> damaged = readBytes(at("good.dat"));
    damaged[3] ^= 1;
    writeBytes(at("damaged.dat"), damaged);
    std::vector<uint8_t> badStream = readBytes(at("good.dat"));
    // The fixed offset depends on the layout of good.dat, which must be at least 71 bytes long;
    // changing the packed file's name or content can move what is hit.
    badStream[70] ^= 0xFF;
    writeBytes(at("badstream.dat"), badStream);

    struct Case {
        std::vector<std::string> args;
        const char* what;
    };
    // The failing create and convert cases with a target name new.dat, so one check after the loop
    // covers them all. GOOD.DAT differs from its source only in case and must be refused as the
    // same file.
    const Case cases[] = {
        {{}, "no command"},
        {{"pack", at("good.dat")}, "unknown command"},
        {{"list", at("missing.dat")}, "missing archive"},
        {{"list", at("damaged.dat")}, "damaged archive"},
        {{"list"}, "no archive"},
        {{"extract", at("good.dat"), "-o", at("x"), "nothing"}, "missing entry"},
        {{"extract", at("good.dat")}, "no output folder"},
        {{"extract", at("badstream.dat"), "-o", at("x")}, "damaged stream"},
        {{"create", at("new.dat"), at("no-such-dir")}, "missing folder"},
        {{"create", at("new.dat"), "--header-value", "abc", at("src")}, "bad header value"},
        {{"create", at("new.dat"), "--header-value"}, "missing header value"},
        {{"convert", at("missing.dat"), at("new.dat")}, "missing source"},
        {{"convert", at("good.dat"), at("GOOD.DAT")}, "same file"},
        {{"convert", at("good.dat")}, "no target"},
    };
    for (const Case& c : cases) {
        expectFailure(c.args, c.what);
    }
    EXPECT_FALSE(fs::exists(at("new.dat")));
    CArchiveFile archive;
    // The refused conversion onto itself must leave the source readable with its one entry.
    EXPECT_EQ(archive.Open(at("good.dat").c_str()), 1);
}

TEST_F(Datpack, ExtractRefusesNamesThatLeaveTheFolder) {
    // Some names climb out: a\..\..\evil.txt goes down one level and up two, landing in out.
    // Others, such as a\.\b, would stay inside but are refused as well.
    const char* unsafe[] = {"..\\evil.txt",
                            "a\\..\\..\\evil.txt",
                            "\\abs.txt",
                            "c:\\drive.txt",
                            "a/../../evil.txt",
                            "a\\\\b",
                            ".",
                            "a\\.\\b"};
    for (const char* name : unsafe) {
        CArchiveFile archive;
        ASSERT_TRUE(archive.Create(at("unsafe.dat").c_str(), 0));
        ASSERT_GE(archive.Append(name, "evil", 4), 0);
        ASSERT_TRUE(archive.Finish());
        // The target lies two levels down, so a name that climbs one level lands in out, where the
        // checks below look for it.
        fs::create_directories(at("out/inner"));
        expectFailure({"extract", at("unsafe.dat"), "-o", at("out/inner")}, name);
        expectFailure({"extract", at("unsafe.dat"), "-o", at("out/inner"), name}, name);
        EXPECT_FALSE(fs::exists(at("evil.txt")));
        EXPECT_FALSE(fs::exists(at("out/evil.txt")));
        // Refusal must come before anything is written, even a parent folder such as a.
        EXPECT_TRUE(fs::is_empty(at("out/inner"))) << name;
    }
    EXPECT_FALSE(fs::exists("/abs.txt"));
}
