#pragma once
// The file in which the test server keeps what its accounts created, so that it outlives the server: a
// text of our own with a line for each slot that differs from a new account's,
//   ACCOUNT SLOT ID HEX   the character that command 752 stored in the slot under ID (its record's bytes)
//   ACCOUNT SLOT free     a slot whose character was deleted
// the account's name with every byte outside '!' to '~', and '%' itself, written as %XX (a lone "%" is
// the empty name); blank lines and lines beginning with '#' say nothing.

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
    static constexpr size_t kMaxLines = 3000;
    static constexpr size_t kMaxLineBytes = 4096;

    struct Reading {
        int slots = 0; // the slots taken
        std::vector<std::string> problems;
    };
    // Puts the file's slots into the accounts (an account the map lacks is made anew). A missing file
    // holds nothing; each line that cannot be taken (not three or four fields, a bad name, slot, id or
    // hex, a slot given twice, bytes that hold no record the server takes, an id another slot holds,
    // too long) is skipped with a problem naming it, as are the lines after the first kMaxLines.
    static Reading read(const std::string& path, AccountMap& accounts);
    // The accounts' slots written to a file beside the path, which is then renamed over it; false with
    // the reason when that fails (the file as it was).
    static bool write(const std::string& path, const AccountMap& accounts, std::string& error);

    static std::string escapeName(const std::string& name);
    // False for a text that escapeName cannot have written.
    static bool unescapeName(const std::string& text, std::string& name);
};

} // namespace testserver
