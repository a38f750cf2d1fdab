#pragma once
// KnownCharacters: the names and titles of the characters the player knows, as the game model uses
// them. The network's CharacterNames implements it; the world logic makes it through LogicServices
// (construction step 7) and saves and deletes it in its destructor.

#include <cstdint>

class KnownCharacters {
public:
    static constexpr int kNameSize = 16;
    static constexpr int kTitleSize = 32;

    virtual ~KnownCharacters() = default;
    // Files a 52-byte record {id, name, title}; equal ids stand side by side.
    virtual void Add(int32_t id, const char* name, const char* title) = 0;
    // Copies the name (16 characters) and title (32) of the id, or empty texts when it is unknown.
    virtual void GetName(int32_t id, char* name, char* title) = 0;
    // Writes the known-characters file at exit.
    virtual void Save() = 0;
};
