#include "tools/testserver/AccountFile.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

namespace testserver {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kFree[] = "free";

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

} // namespace

AccountFile::Reading AccountFile::read(const std::string& path, AccountMap& accounts) {
    Reading reading;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return reading;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path, error)) {
        reading.problems.push_back("accounts " + path + ": cannot be read; nothing kept from it");
        return reading;
    }
    std::set<std::pair<std::string, int>> seen;
    std::vector<char> buffer(kMaxLineBytes + 1);
    for (size_t number = 1; in.peek() != std::char_traits<char>::eof(); ++number) {
        const std::string where = "accounts " + path + " line " + std::to_string(number) + ": ";
        if (number > kMaxLines) {
            reading.problems.push_back(where + "more than " + std::to_string(kMaxLines) +
                                       " lines; it and the rest skipped");
            break;
        }
        in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.fail()) {
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            reading.problems.push_back(where + "longer than " + std::to_string(kMaxLineBytes) +
                                       " bytes; skipped");
            continue;
        }
        // (The count holds the line's end when it was read.)
        std::string line(buffer.data(), static_cast<size_t>(in.gcount()) - (in.eof() ? 0 : 1));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') {
            continue;
        }
        const std::string problem = takeLine(line, accounts, seen);
        if (problem.empty()) {
            ++reading.slots;
        } else {
            reading.problems.push_back(where + problem + "; skipped");
        }
    }
    return reading;
}

bool AccountFile::write(const std::string& path, const AccountMap& accounts, std::string& error) {
    std::ostringstream text;
    text << "# The characters the test server's accounts created: ACCOUNT SLOT ID RECORD-HEX, or ACCOUNT "
            "SLOT free\n";
    for (const auto& [name, account] : accounts) {
        for (int index = 0; index < AccountCharacters::kSlots; ++index) {
            if (account->atStart(index)) {
                continue;
            }
            const AccountCharacters::Slot& slot = account->slot(index);
            text << escapeName(name) << ' ' << index << ' ';
            if (slot.created) {
                text << slot.id << ' ' << hexOf(slot.record) << '\n';
            } else {
                text << kFree << '\n';
            }
        }
    }
    const std::string temporary = path + ".new";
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
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::remove(temporary.c_str());
        error = "cannot replace " + path + ": " + renamed.message();
        return false;
    }
    return true;
}

std::string AccountFile::escapeName(const std::string& name) {
    if (name.empty()) {
        return "%";
    }
    std::string text;
    for (char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte > ' ' && byte < 0x7F && c != '%') {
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
