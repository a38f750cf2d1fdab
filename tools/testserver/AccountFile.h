#pragma once
// The file in which the test server keeps what its accounts created, so that it outlives the server: a
// text of our own with a line for each slot that differs from a new account's,
//   ACCOUNT SLOT ID HEX   the character that command 752 stored in the slot under ID (its record's bytes)
//   ACCOUNT SLOT free     a slot whose character was deleted
// the account's name with every byte outside '!' to '~', '%' itself and a leading '#' written as %XX (a
// lone "%" is the empty name); blank lines and lines beginning with '#' say nothing. Every other line
// that the read does not take (damaged, too long, past the slots' bound) and every comment but the
// server's own heading is written again as it was, after the slots' lines, so that nothing the file held
// is lost. One server at a time holds the file, by a lock on the file PATH.lock beside it.

#include "tools/testserver/AccountCharacters.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

using AccountMap = std::map<std::string, std::shared_ptr<AccountCharacters>>;

class AccountFile {
public:
    // A thousand accounts' three slots; a line holds at most a record of two full texts and a long name.
    static constexpr size_t kMaxSlots = 3000;
    static constexpr size_t kMaxLineBytes = 4096;
    // What the lines that the read does not take may hold together, kept to be written again.
    static constexpr size_t kMaxKeptBytes = kMaxSlots * kMaxLineBytes;

    struct Reading {
        int slots = 0; // the slots taken
        std::vector<std::string> problems;
    };

    explicit AccountFile(std::string path);
    ~AccountFile();
    AccountFile(const AccountFile&) = delete;
    AccountFile& operator=(const AccountFile&) = delete;

    const std::string& path() const { return m_path; }
    // Takes the file for this object's lifetime (an exclusive lock on PATH.lock, which stays on disk);
    // false with the reason when another holds it or the lock file cannot be opened.
    bool lock(std::string& error);
    // Puts the file's slots into the accounts (an account the map lacks is made anew). A missing file
    // holds nothing; each line that cannot be taken (not three or four fields, a bad name, slot, id or
    // hex, a slot given twice, bytes that hold no record the server takes, an id another slot holds,
    // longer than kMaxLineBytes) is skipped with a problem naming it, as are the lines after the first
    // kMaxSlots slots (one problem for them all). The lines not taken are kept for write(); when they hold
    // more than kMaxKeptBytes, or the file cannot be read, a problem says so and write() refuses.
    Reading read(AccountMap& accounts);
    // The accounts' slots and then the lines the read kept, written to a file of this process beside the
    // path, which is then renamed over it. False with the reason, the file as it was, when that fails,
    // when the slots are more than kMaxSlots or a slot's line longer than kMaxLineBytes (the read would
    // not take them back), or when the read left lines it could not keep.
    bool write(const AccountMap& accounts, std::string& error) const;

    // Whether every line that the account of the name can write is one the read takes: the longest
    // record under the longest id.
    static bool nameFits(const std::string& name);
    static std::string escapeName(const std::string& name);
    // False for a text that escapeName cannot have written.
    static bool unescapeName(const std::string& text, std::string& name);

private:
    std::string m_path;
    int m_iLockFile = -1;
    // The lines the read did not take, as they were, and whether it kept every one of them.
    std::vector<std::string> m_Kept;
    bool m_bKeptAll = true;
};

} // namespace testserver
