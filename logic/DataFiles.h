#pragma once
// Access to the game's data files: entries of the game-logic archive "profiles.dat" and loose files.

#include <cstdint>
#include <cstdio>
#include <string>

class CArchiveFile;
class CMemFile;

// The game-logic archive, opened at start-up under the directory table's "MainDirectory" path.
extern CArchiveFile* g_pProfilesArchive;

// Creates g_pProfilesArchive and opens "profiles.dat" in the "MainDirectory" directory (an empty
// directory when the table or the key is missing); false, with a log line, when it cannot be opened,
// and every OpenArchiveFile then gives null.
bool openProfilesArchive();
// Closes and deletes g_pProfilesArchive.
void closeProfilesArchive();

// The named entry of the game-logic archive (case-blind) inflated into a new memory file that the
// caller deletes; null without the archive or the entry.
CMemFile* OpenArchiveFile(const char* name);
// The entry "<directory of the key><number><extension>" (a data file named by its number), its name
// in name; null when it is missing.
CMemFile* OpenNumberedEntry(const char* directoryKey, int32_t number, const char* extension,
                            std::string& name);
// Whether the game-logic archive holds that numbered entry (its index is looked up; nothing is read).
bool HasNumberedEntry(const char* directoryKey, int32_t number, const char* extension);
// The int32 count at the start of the count entry that a key names, clamped to 0 to limit with a log
// line; false (with a log line) when the key or the entry is missing or too short.
bool ReadCountEntry(const char* key, int32_t limit, int32_t& count);

// A loose file opened with a C open mode; the name is a backslash path under the game directory.
FILE* OpenDataFile(const char* path, const char* mode);
