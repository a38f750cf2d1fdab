#pragma once
// KnownCharacters: the names and titles of the characters the player knows, as the game model uses
// them. The network's CharacterNames implements it; the world logic makes it through LogicServices
// (construction step 7) and saves and deletes it in its destructor.

#include <cstdint>

class KnownCharacters {
public:
    // A name fills up to 16 characters and a title up to 32; a buffer that holds any of them whole
    // has room for the terminator too.
    static constexpr int kNameSize = 16;
    static constexpr int kTitleSize = 32;
    static constexpr int kNameBuffer = kNameSize + 1;
    static constexpr int kTitleBuffer = kTitleSize + 1;

    virtual ~KnownCharacters() = default;
    // Files a 52-byte record {id, name, title} (at most 16 and 32 characters are taken); a record of a
    // known id replaces that id's record.
    virtual void Add(int32_t id, const char* name, const char* title) = 0;
    // Copies the name and title of the id, terminated, into name[kNameBuffer] and title[kTitleBuffer],
    // or empty texts when it is unknown.
    virtual void GetName(int32_t id, char* name, char* title) = 0;
    // Writes the known-characters file at exit.
    virtual void Save() = 0;
};
