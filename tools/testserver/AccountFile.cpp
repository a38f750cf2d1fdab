/*
 * Stores the accounts' changed character slots in a text file, one line per slot, and reads them
 * back. The constructor resolves symbolic links once, and the later steps work on that target.
 * lock holds a neighbouring lock file, removeLeftTemporaries clears old temporary files, read
 * fills the account map, and write replaces the file through a temporary one. Lines that read does
 * not take are kept in m_Kept and written back, so read must come before write; m_kept, a
 * different member, records whether that text is complete enough to allow writing.
 */
#include "tools/testserver/AccountFile.h"

#include "tools/gamedata/CharacterRecords.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace testserver {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kFree[] = "free";
constexpr char kHeading[] =
    "# The characters the test server's accounts created: ACCOUNT SLOT ID RECORD-HEX, or "
    "ACCOUNT SLOT free";

// Takes both cases, although hexOf writes lower case. The -1 lets callers test for a bad digit
// with a simple sign check.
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

bool readHex(std::string_view text, std::vector<uint8_t>& bytes) {
    // Two digits make one byte, so an odd length cannot be right. "4f" gives 4 * 16 + 15 = 79, and
    // an empty text gives no bytes and succeeds.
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

bool readWhole(std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    // from_chars skips no leading space and reports overflow. The test for `end` refuses trailing
    // characters, so "12x" fails although 12 was read.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

bool isFieldSpace(char c) {
    // escapeName turns all of these characters into % codes, so a stored name cannot be split into
    // two fields.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line's fields, split at white space, into `field`; their count, or one more than `field` holds
// when the line has more.
size_t splitFields(std::string_view line, std::array<std::string_view, 4>& field) {
    size_t count = 0;
    for (size_t at = 0; at < line.size();) {
        if (isFieldSpace(line[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < line.size() && !isFieldSpace(line[end])) {
            ++end;
        }
        // A fifth field ends the scan at once with 5, and the caller refuses that count. The views
        // point into the line's own buffer and are valid only while it is unchanged.
        if (count == field.size()) {
            return count + 1;
        }
        field[count++] = line.substr(at, end - at);
        at = end;
    }
    return count;
}

// One line's fields taken into the accounts: true when done, else false with why not in `problem`.
// `seen` holds the slots taken so far. (A file of millions of damaged lines costs no allocation a line.)
bool takeLine(std::string_view line, AccountMap& accounts, std::set<std::pair<std::string, int>>& seen,
              std::string& problem) {
    std::array<std::string_view, 4> field;
    const size_t fields = splitFields(line, field);
    // "free" counts only as the third and last field. With a fourth field behind it, it is read as
    // a character id and refused.
    const bool freed = fields == 3 && field[2] == kFree;
    if (!freed && fields != 4) {
        problem = "not an account, a slot and a character (or \"free\")";
        return false;
    }
    std::string name;
    if (!AccountFile::unescapeName(std::string(field[0]), name)) {
        problem = "bad account name";
        return false;
    }
    const std::string slotText(field[1]);
    // A single digit from 0 to 2, so forms such as "01" or "+1" are refused too.
    if (slotText.size() != 1 || slotText[0] < '0' || slotText[0] >= '0' + AccountCharacters::kSlots) {
        problem = "slot " + slotText + " is not 0 to " + std::to_string(AccountCharacters::kSlots - 1);
        return false;
    }
    const int slot = slotText[0] - '0';
    // The pair holds the decoded name, so "A" and "%41" count as the same account. A slot is
    // entered only once its line is taken, so a damaged line does not block a good one after it.
    if (seen.count({name, slot}) != 0) {
        problem = "slot " + slotText + " of the account given twice";
        return false;
    }
    // The lookup adds a null entry for a new name, which must be filled before use. If a later
    // check fails, the account stays in the map with its starting slots, and write passes over
    // those.
    std::shared_ptr<AccountCharacters>& account = accounts[name];
    if (!account) {
        account = std::make_shared<AccountCharacters>();
    }
    if (freed) {
        account->freeSlot(slot);
        seen.insert({name, slot});
        return true;
    }
    int32_t id = 0;
    if (!readWhole(field[2], id) || id == 0) {
        problem = "bad character id " + std::string(field[2]);
        return false;
    }
    std::vector<uint8_t> record;
    if (!readHex(field[3], record)) {
        problem = "bad hex";
        return false;
    }
    // restore changes nothing when it refuses, for example when another slot already holds the id.
    if (!account->restore(slot, id, record)) {
        problem = "no character record the server takes under id " + std::string(field[2]);
        return false;
    }
    seen.insert({name, slot});
    return true;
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
        // getline fails without reaching the end of the file when the chunk is full before the
        // line's end. The state is then cleared and the next piece read, so the next call still
        // starts at a new line.
        const bool full = in.fail() && !in.eof();
        if (!full && !in.eof()) {
            --stored; // the count holds the line's end
        }
        // `line` never grows past the limit, so the subtraction cannot wrap. Bytes beyond it are
        // read but dropped.
        const size_t taken = std::min(stored, limit - line.size());
        line.append(chunk.data(), taken);
        cut = cut || taken < stored;
        if (!full) {
            return true;
        }
        in.clear();
    }
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The slot's line, without its end.
std::string slotLine(const std::string& name, int index, const AccountCharacters::Slot& slot) {
    std::string line = AccountFile::escapeName(name) + ' ' + std::to_string(index) + ' ';
    // A slot that is not `created` comes out as free, even one with a demo character, so write
    // must pass over unchanged slots before calling this.
    return slot.created ? line + std::to_string(slot.id) + ' ' + hexOf(slot.record) : line + kFree;
}

// The file that the path names with its symbolic links followed, a link whose target does not exist
// yet to that target; empty with the reason when the links go round.
std::string followLinks(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40; // as many as the system follows in one path
    std::error_code failed;
    fs::path at = fs::absolute(path, failed);
    for (int links = 0; !failed; ++links) {
        // The folders first, so that a relative target counts from the folder that really holds the link.
        if (!at.has_filename()) {
            // A path that ends in a slash has no last name that could be a link.
            return fs::weakly_canonical(at, failed).string();
        }
        // Only the folder is resolved here; the last name stays as it is, so that the next test
        // can still see whether it is a link.
        at = fs::weakly_canonical(at.parent_path(), failed) / at.filename();
        if (failed || !fs::is_symlink(fs::symlink_status(at, failed))) {
            break;
        }
        if (links == kMaxLinks) {
            error = "cannot follow the links of " + path + ": more than " + std::to_string(kMaxLinks);
            return {};
        }
        const fs::path target = fs::read_symlink(at, failed);
        // A link /srv/a to ../data/b gives /srv/../data/b, and the next round resolves its folder
        // to /data.
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    // A missing file is no error, since the first write creates it.
    if (failed && failed != std::errc::no_such_file_or_directory) {
        error = "cannot follow the links of " + path + ": " + failed.message();
        return {};
    }
    return at.string();
}

// Writes the whole text to the file descriptor; false with errno set when that fails.
bool writeAll(int file, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(file, text.data() + done, text.size() - done);
        // A signal can interrupt the call before anything is written, so it is tried again. A
        // short write is no failure either: the loop goes on from `done`.
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The names of a plain file; 0 when there is none.
nlink_t namesOf(const std::string& path) {
    struct stat about {};
    // Callers only ask for more than one name, so a missing file and a folder both pass as 0.
    return stat(path.c_str(), &about) == 0 && S_ISREG(about.st_mode) ? about.st_nlink : 0;
}

std::string manyNames(const std::string& path, nlink_t names) {
    return path + " has " + std::to_string(names) +
           " names (hard links): a write replaces it under one of them and the others would keep the "
           "old text; give the server one name, or a symbolic link";
}

// Whether the text is the process id of a temporary file whose process has ended, or is this one.
bool leftByEndedProcess(const std::string& text) {
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // Ids of 0 or less are refused because kill would take them as process groups and not as one
    // process.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || pid <= 0) {
        return false;
    }
    // Signal 0 sends nothing and only tests whether the process exists. A refusal for lack of
    // rights means that it does, so only ESRCH counts as ended. The own id counts as left over
    // because ids are reused, which holds only while this process has no write under way.
    return pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH);
}

} // namespace

AccountFile::AccountFile(std::string path) : m_path(std::move(path)) {
    m_target = followLinks(m_path, m_targetError);
    // followLinks gives an empty path only with an error. The given path stands in for messages,
    // and lock refuses with that error.
    if (m_target.empty()) {
        m_target = m_path;
    }
}

AccountFile::~AccountFile() {
    if (m_iLockFile >= 0) {
        // Closing the descriptor gives up the lock; the lock file itself stays on disk.
        close(m_iLockFile);
    }
}

bool AccountFile::lock(std::string& error) {
    if (!m_targetError.empty()) {
        error = m_targetError;
        return false;
    }
    // The lock is on a separate file because write renames a new file over the target, and a lock
    // on the target would stay with the replaced one.
    const std::string lockPath = m_target + ".lock";
    const int file = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        error = "cannot open " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes the call return at once when another server holds the lock, instead of waiting
    // for it.
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? m_path + " is held by another server (" + lockPath + ")"
                                     : "cannot lock " + lockPath + ": " + std::strerror(errno);
        close(file);
        return false;
    }
    if (const nlink_t names = namesOf(m_target); names > 1) {
        error = manyNames(m_target, names);
        close(file);
        return false;
    }
    if (m_iLockFile >= 0) {
        close(m_iLockFile);
    }
    m_iLockFile = file;
    return true;
}

std::vector<std::string> AccountFile::removeLeftTemporaries() const {
    namespace fs = std::filesystem;
    const fs::path target(m_target);
    const std::string prefix = target.filename().string() + ".";
    const std::string suffix = ".new";
    std::vector<std::string> removed;
    std::error_code error;
    for (fs::directory_iterator entry(target.parent_path(), error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The length test leaves room for at least one character between prefix and suffix. For a
        // target "accounts", "accounts.4711.new" yields "4711", while "accounts.lock" is passed
        // over.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        std::error_code failed;
        // symlink_status does not follow links, so a link with a fitting name is left alone.
        if (leftByEndedProcess(pid) && fs::is_regular_file(entry->symlink_status(failed)) &&
            fs::remove(entry->path(), failed)) {
            removed.push_back("removed " + entry->path().string() + ", left by an ended write of process " +
                              pid);
        }
    }
    return removed;
}

AccountFile::Reading AccountFile::read(AccountMap& accounts) {
    Reading reading;
    m_Kept.clear();
    m_kept = Kept::All;
    std::error_code error;
    // With no file yet, the state stays Kept::All, which lets write create it.
    if (!std::filesystem::exists(m_target, error)) {
        return reading;
    }
    std::ifstream in(m_target, std::ios::binary);
    // A folder can open without an error, hence the second test. Kept::Unread then stops write
    // from replacing something that was not read.
    if (!in || !std::filesystem::is_regular_file(m_target, error)) {
        reading.problems.push_back("accounts " + m_path +
                                   ": cannot be read; nothing kept from it, and it is not written again");
        m_kept = Kept::Unread;
        return reading;
    }
    std::set<std::pair<std::string, int>> seen;
    // One byte more than the longest line, for the zero that getline puts at the end.
    std::vector<char> chunk(kMaxLineBytes + 1);
    size_t named = 0;
    size_t unnamed = 0;
    bool full = false;
    std::string raw;
    std::string problem;
    bool cut = false;
    // The limit here is the one for kept text and not for a line, so an overlong line still
    // arrives whole and can be written back.
    for (size_t number = 1; readLine(in, chunk, raw, kMaxKeptBytes, cut); ++number) {
        const auto where = [&] { return "accounts " + m_path + " line " + std::to_string(number) + ": "; };
        const bool crEnd = !raw.empty() && raw.back() == '\r';
        // The '\r' is left out for parsing only; `raw` still has it, so a kept line goes back with
        // the same line end.
        const std::string_view line(raw.data(), raw.size() - (crEnd ? 1 : 0));
        // The heading is dropped because write puts a new one first; keeping it would add a copy
        // with each write.
        if (blank(line) || line == kHeading) {
            continue;
        }
        problem.clear();
        if (line[0] == '#') {
            // A comment of someone else's: kept without a word.
        } else if (cut || raw.size() > kMaxLineBytes) {
            problem = "longer than " + std::to_string(kMaxLineBytes) + " bytes";
        } else if (static_cast<size_t>(reading.slots) >= kMaxSlots) {
            if (!full) {
                reading.problems.push_back(where() + "more than " + std::to_string(kMaxSlots) +
                                           " slots; it and the lines after it skipped, kept as they are");
            }
            full = true;
        } else if (takeLine(line, accounts, seen, problem)) {
            ++reading.slots;
            // A taken line is not kept, because write makes it again from the account.
            continue;
        }
        if (!problem.empty() && named < kNamedLines) {
            reading.problems.push_back(where() + problem + "; skipped, kept as it is");
            ++named;
        } else if (!problem.empty()) {
            ++unnamed;
        }
        if (m_kept != Kept::All) {
            continue;
        }
        // The 1 is for the line end. Once the text would be incomplete, writing is barred for
        // good, but the loop goes on taking slots from later lines.
        if (cut || m_Kept.size() + raw.size() + 1 > kMaxKeptBytes) {
            reading.problems.push_back(where() + "the lines not taken hold more than " +
                                       std::to_string(kMaxKeptBytes) +
                                       " bytes; the file is not written again, and no change is kept");
            m_kept = Kept::TooMany;
            // The swap frees the memory, which clear would keep reserved.
            std::string().swap(m_Kept);
            continue;
        }
        m_Kept += raw;
        m_Kept += '\n';
    }
    if (unnamed > 0) {
        reading.problems.push_back("accounts " + m_path + ": " + std::to_string(unnamed) +
                                   " more lines skipped, kept as they are; only the first " +
                                   std::to_string(kNamedLines) + " are named");
    }
    return reading;
}

bool AccountFile::write(const AccountMap& accounts, std::string& error) const {
    // These checks come before any file is opened, so a refused write leaves the stored text as it
    // was.
    if (m_kept == Kept::Unread) {
        error = "not written: " + m_path + " could not be read";
        return false;
    }
    if (m_kept == Kept::TooMany) {
        error = "not written: " + m_path + " holds lines that the server could not keep";
        return false;
    }
    if (const nlink_t names = namesOf(m_target); names > 1) {
        error = "not written: " + manyNames(m_target, names);
        return false;
    }
    std::string text = std::string(kHeading) + '\n';
    size_t slots = 0;
    for (const auto& [name, account] : accounts) {
        for (int index = 0; index < AccountCharacters::kSlots; ++index) {
            // Unchanged slots need no line, since a new account starts with the same content.
            if (account->atStart(index)) {
                continue;
            }
            // The slot and line limits are those that read applies, so a line written here is not
            // refused there for its length or number.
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
            text += line;
            text += '\n';
        }
    }
    // Kept lines follow the accounts' own. If one names a slot already written above, the next
    // read takes the current line and reports the kept one as given twice.
    text += m_Kept;
    // A name of this process's own, so that no other process's write meets it.
    const std::string temporary = m_target + "." + std::to_string(getpid()) + ".new";
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool wrote = writeAll(file, text);
    // Saved now because close can change errno.
    const int failure = errno;
    // close stands first so that it runs even after a failed write; it can also report a write
    // error itself.
    if (close(file) != 0 || !wrote) {
        error = "cannot write " + temporary + ": " + std::strerror(wrote ? errno : failure);
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code renamed;
    // Renaming onto m_target and not m_path keeps a symbolic link at m_path in place.
    std::filesystem::rename(temporary, m_target, renamed);
    if (renamed) {
        std::remove(temporary.c_str());
        error = "cannot replace " + m_path + ": " + renamed.message();
        return false;
    }
    return true;
}

bool AccountFile::nameFits(const std::string& name) {
    AccountCharacters::Slot longest;
    // The smallest number has the longest text, "-2147483648" with 11 characters. Besides the
    // escaped name, the line then needs 15 characters and two for each record byte.
    longest.id = std::numeric_limits<int32_t>::min();
    longest.created = true;
    longest.record.resize(character::kNewCharacterMaxBytes);
    return slotLine(name, AccountCharacters::kSlots - 1, longest).size() <= kMaxLineBytes;
}

std::string AccountFile::escapeName(const std::string& name) {
    // An empty name would leave its line one field short. A lone "%" cannot be confused with a
    // real name, because a percent sign itself is written "%25".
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
        // Both digits must lie inside the text, so "a%2" is refused. The second digit is looked at
        // only when the first is good.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            return false;
        }
        name += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return true;
}

} // namespace testserver
