#include "tools/testserver/AccountFile.h"

#include "tools/gamedata/CharacterRecords.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace testserver {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kFree[] = "free";
constexpr char kHeading[] =
    "# The characters the test server's accounts created: ACCOUNT SLOT ID RECORD-HEX, or "
    "ACCOUNT SLOT free";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool readHex(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}

bool readWhole(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// One line's fields taken into the accounts; the empty text when done, else why not. `seen` holds the
// slots taken so far.
std::string takeLine(const std::string& line, AccountMap& accounts,
                     std::set<std::pair<std::string, int>>& seen) {
    std::istringstream fields(line);
    std::vector<std::string> field;
    for (std::string word; fields >> word;) {
        field.push_back(word);
    }
    const bool freed = field.size() == 3 && field[2] == kFree;
    if (!freed && field.size() != 4) {
        return "not an account, a slot and a character (or \"free\")";
    }
    std::string name;
    if (!AccountFile::unescapeName(field[0], name)) {
        return "bad account name";
    }
    if (field[1].size() != 1 || field[1][0] < '0' || field[1][0] >= '0' + AccountCharacters::kSlots) {
        return "slot " + field[1] + " is not 0 to " + std::to_string(AccountCharacters::kSlots - 1);
    }
    const int slot = field[1][0] - '0';
    if (seen.count({name, slot}) != 0) {
        return "slot " + field[1] + " of the account given twice";
    }
    std::shared_ptr<AccountCharacters>& account = accounts[name];
    if (!account) {
        account = std::make_shared<AccountCharacters>();
    }
    if (freed) {
        account->freeSlot(slot);
        seen.insert({name, slot});
        return {};
    }
    int32_t id = 0;
    if (!readWhole(field[2], id) || id == 0) {
        return "bad character id " + field[2];
    }
    std::vector<uint8_t> record;
    if (!readHex(field[3], record)) {
        return "bad hex";
    }
    if (!account->restore(slot, id, record)) {
        return "no character record the server takes under id " + field[2];
    }
    seen.insert({name, slot});
    return {};
}

// Reads one line without its '\n' into `line`, at most `limit` bytes of it (the rest passed over, `cut`
// set); false at the end of the file.
bool readLine(std::istream& in, std::vector<char>& chunk, std::string& line, size_t limit, bool& cut) {
    line.clear();
    cut = false;
    if (in.peek() == std::char_traits<char>::eof()) {
        return false;
    }
    while (true) {
        in.getline(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        auto stored = static_cast<size_t>(in.gcount());
        const bool full = in.fail() && !in.eof();
        if (!full && !in.eof()) {
            --stored; // the count holds the line's end
        }
        const size_t taken = std::min(stored, limit - line.size());
        line.append(chunk.data(), taken);
        cut = cut || taken < stored;
        if (!full) {
            return true;
        }
        in.clear();
    }
}

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The slot's line, without its end.
std::string slotLine(const std::string& name, int index, const AccountCharacters::Slot& slot) {
    std::string line = AccountFile::escapeName(name) + ' ' + std::to_string(index) + ' ';
    return slot.created ? line + std::to_string(slot.id) + ' ' + hexOf(slot.record) : line + kFree;
}

} // namespace

AccountFile::AccountFile(std::string path) : m_path(std::move(path)) {}

AccountFile::~AccountFile() {
    if (m_iLockFile >= 0) {
        close(m_iLockFile);
    }
}

bool AccountFile::lock(std::string& error) {
    const std::string lockPath = m_path + ".lock";
    const int file = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        error = "cannot open " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? m_path + " is held by another server (" + lockPath + ")"
                                     : "cannot lock " + lockPath + ": " + std::strerror(errno);
        close(file);
        return false;
    }
    if (m_iLockFile >= 0) {
        close(m_iLockFile);
    }
    m_iLockFile = file;
    return true;
}

AccountFile::Reading AccountFile::read(AccountMap& accounts) {
    Reading reading;
    m_Kept.clear();
    m_bKeptAll = true;
    std::error_code error;
    if (!std::filesystem::exists(m_path, error)) {
        return reading;
    }
    std::ifstream in(m_path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(m_path, error)) {
        reading.problems.push_back("accounts " + m_path +
                                   ": cannot be read; nothing kept from it, and it is not written again");
        m_bKeptAll = false;
        return reading;
    }
    std::set<std::pair<std::string, int>> seen;
    std::vector<char> chunk(kMaxLineBytes + 1);
    size_t keptBytes = 0;
    bool full = false;
    std::string raw;
    bool cut = false;
    for (size_t number = 1; readLine(in, chunk, raw, kMaxKeptBytes, cut); ++number) {
        const std::string where = "accounts " + m_path + " line " + std::to_string(number) + ": ";
        const std::string line = !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
        if (blank(line) || line == kHeading) {
            continue;
        }
        std::string problem;
        if (line[0] == '#') {
            // A comment of someone else's: kept without a word.
        } else if (cut || raw.size() > kMaxLineBytes) {
            problem = "longer than " + std::to_string(kMaxLineBytes) + " bytes";
        } else if (static_cast<size_t>(reading.slots) >= kMaxSlots) {
            if (!full) {
                reading.problems.push_back(where + "more than " + std::to_string(kMaxSlots) +
                                           " slots; it and the lines after it skipped, kept as they are");
            }
            full = true;
        } else {
            problem = takeLine(line, accounts, seen);
            if (problem.empty()) {
                ++reading.slots;
                continue;
            }
        }
        if (!problem.empty()) {
            reading.problems.push_back(where + problem + "; skipped, kept as it is");
        }
        if (cut || keptBytes + raw.size() + 1 > kMaxKeptBytes) {
            if (m_bKeptAll) {
                reading.problems.push_back(where + "the lines not taken hold more than " +
                                           std::to_string(kMaxKeptBytes) +
                                           " bytes; the file is not written again, and no change is kept");
            }
            m_bKeptAll = false;
            continue;
        }
        keptBytes += raw.size() + 1;
        m_Kept.push_back(raw);
    }
    return reading;
}

bool AccountFile::write(const AccountMap& accounts, std::string& error) const {
    if (!m_bKeptAll) {
        error = "not written: " + m_path + " holds lines that the server could not keep";
        return false;
    }
    std::ostringstream text;
    text << kHeading << '\n';
    size_t slots = 0;
    for (const auto& [name, account] : accounts) {
        for (int index = 0; index < AccountCharacters::kSlots; ++index) {
            if (account->atStart(index)) {
                continue;
            }
            if (++slots > kMaxSlots) {
                error = "not written: more than " + std::to_string(kMaxSlots) + " slots";
                return false;
            }
            const std::string line = slotLine(name, index, account->slot(index));
            if (line.size() > kMaxLineBytes) {
                error = "not written: slot " + std::to_string(index) + " of an account of " +
                        std::to_string(name.size()) + " bytes needs a line longer than " +
                        std::to_string(kMaxLineBytes) + " bytes";
                return false;
            }
            text << line << '\n';
        }
    }
    for (const std::string& line : m_Kept) {
        text << line << '\n';
    }
    // A name of this process's own, so that no other process's write meets it.
    const std::string temporary = m_path + "." + std::to_string(getpid()) + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, m_path, renamed);
    if (renamed) {
        std::remove(temporary.c_str());
        error = "cannot replace " + m_path + ": " + renamed.message();
        return false;
    }
    return true;
}

bool AccountFile::nameFits(const std::string& name) {
    AccountCharacters::Slot longest;
    longest.id = std::numeric_limits<int32_t>::min();
    longest.created = true;
    longest.record.resize(character::kNewCharacterMaxBytes);
    return slotLine(name, AccountCharacters::kSlots - 1, longest).size() <= kMaxLineBytes;
}

std::string AccountFile::escapeName(const std::string& name) {
    if (name.empty()) {
        return "%";
    }
    std::string text;
    for (char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        // (A leading '#' would make the line a comment.)
        if (byte > ' ' && byte < 0x7F && c != '%' && (c != '#' || !text.empty())) {
            text += c;
        } else {
            text += '%';
            text += "0123456789ABCDEF"[byte >> 4];
            text += "0123456789ABCDEF"[byte & 15];
        }
    }
    return text;
}

bool AccountFile::unescapeName(const std::string& text, std::string& name) {
    name.clear();
    if (text == "%") {
        return true;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            return false;
        }
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

} // namespace testserver
