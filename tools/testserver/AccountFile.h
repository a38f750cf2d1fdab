#pragma once
// The file in which the test server keeps what its accounts created, so that it outlives the server: a
// text of our own with a line for each slot that differs from a new account's,
//   ACCOUNT SLOT ID HEX   the character that command 752 stored in the slot under ID (its record's bytes)
//   ACCOUNT SLOT free     a slot whose character was deleted
// the account's name with every byte outside '!' to '~', '%' itself and a leading '#' written as %XX (a
// lone "%" is the empty name); blank lines and lines beginning with '#' say nothing. Every other line
// that the read does not take (damaged, too long, past the slots' bound) and every comment but the
// server's own heading is written again as it was, after the slots' lines, so that nothing the file held
// is lost. The path's symbolic links are followed: the file really written is their target, which a
// write replaces, so the links stay links. One server at a time holds that file, by a lock on the file
// TARGET.lock beside it; a file of more than one name (a hard link) is not taken, since a write replaces
// it under one name only and the others would keep the old text.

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
    // The lines not taken that a read names one by one; the others are counted in one problem.
    static constexpr size_t kNamedLines = 100;

    struct Reading {
        int slots = 0; // the slots taken
        std::vector<std::string> problems;
    };

    explicit AccountFile(std::string path);
    ~AccountFile();
    AccountFile(const AccountFile&) = delete;
    AccountFile& operator=(const AccountFile&) = delete;

    const std::string& path() const { return m_path; }
    // The file really read and written: the path with its symbolic links followed.
    const std::string& target() const { return m_target; }
    // Takes the file for this object's lifetime (an exclusive lock on TARGET.lock, which stays on disk);
    // false with the reason when another holds it, the lock file cannot be opened, the links cannot be
    // followed or the file has more than one name.
    bool lock(std::string& error);
    // With the lock held: removes the temporary files that writes of ended processes left beside the
    // file (TARGET.PID.new whose process has ended, or is this one); a line for each removed.
    std::vector<std::string> removeLeftTemporaries() const;
    // Puts the file's slots into the accounts (an account the map lacks is made anew). A missing file
    // holds nothing; each line that cannot be taken (not three or four fields, a bad name, slot, id or
    // hex, a slot given twice, bytes that hold no record the server takes, an id another slot holds,
    // longer than kMaxLineBytes) is skipped with a problem naming it, the first kNamedLines of them,
    // then one problem that counts the rest; the lines after the first kMaxSlots slots get one problem
    // for them all. The lines not taken are kept for write(); when they hold more than kMaxKeptBytes, or
    // the file cannot be read, a problem says so, none is kept any more, and write() refuses.
    Reading read(AccountMap& accounts);
    // The accounts' slots and then the lines the read kept, written to a file of this process beside the
    // file, which is then renamed over it. False with the reason, the file as it was, when that fails
    // (a full disk, the process's file size limit when it ignores SIGXFSZ, as the server does), when the
    // slots are more than kMaxSlots or a slot's line longer than kMaxLineBytes (the read would not take them
    // back), when the read could not read the file or left lines it could not keep, or when the file has come
    // to have more than one name.
    bool write(const AccountMap& accounts, std::string& error) const;

    // Whether every line that the account of the name can write is one the read takes: the longest
    // record under the longest id.
    static bool nameFits(const std::string& name);
    static std::string escapeName(const std::string& name);
    // False for a text that escapeName cannot have written.
    static bool unescapeName(const std::string& text, std::string& name);

private:
    // What the last read left for write() to write again.
    enum class Kept { All, Unread, TooMany };

    std::string m_path;
    std::string m_target;
    std::string m_targetError; // why the links could not be followed
    int m_iLockFile = -1;
    // The lines the read did not take, as they were, each with its end.
    std::string m_Kept;
    Kept m_kept = Kept::All;
};

} // namespace testserver
