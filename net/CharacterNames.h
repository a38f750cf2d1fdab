#pragma once
// CharacterNames: the known characters (name and title by character id, filled from the server's
// records) and the names-check word list of character creation, which nothing fills. The world logic
// makes the one object through LogicServices, saves it and deletes it at exit.

#include "logic/KnownCharacters.h"
#include "logic/ThingLimit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class RecordReader;
class WorldLogic;

// One 52-byte name record: id, name (16 bytes) and title (32 bytes), each kept whole with a terminator
// after it.
struct NameRecord {
    static constexpr size_t kBytes = 52;

    int32_t id = 0;
    char name[KnownCharacters::kNameBuffer] = {};
    char title[KnownCharacters::kTitleBuffer] = {};
};

// Reads one 52-byte record; false (the reader failed, the record holds nothing read) when it is cut.
bool readNameRecord(RecordReader& reader, NameRecord& record);

class CharacterNames : public KnownCharacters {
public:
    // The most characters known at once. The server's records of fresh ids (the known list 96, the
    // party state 122, the introduction 34 and the others) would otherwise grow it, and every look-up
    // by name, without bound. A long stay on a busy server meets more characters than that: the names
    // not in use make room for a newcomer's, the oldest first.
    static constexpr int kMostKnown = 4096;

    // Whether the known name of a character id is in use (the player logic's KeepsKnownName): such a
    // name stays when room is made for a newcomer.
    using NameInUse = std::function<bool(int32_t id)>;

    explicit CharacterNames(WorldLogic* logic);

    // Files the record, replacing the id's earlier one, as the youngest name. Id 0 (the empty entry's
    // key) is not filed. With kMostKnown names known, a fresh id takes the place of the oldest name
    // filed that is not in use; when every name is in use it is refused (the refusal is counted).
    void Add(int32_t id, const char* name, const char* title) override;
    // The test of the names in use; without one, every name may make room.
    void SetNameInUse(NameInUse inUse) { m_InUse = std::move(inUse); }
    // One log line for the fresh ids refused since the last call (the dispatch calls it after each
    // message), then none are counted.
    void LogRefusals();
    // The name and title of the id into buffers of kNameBuffer and kTitleBuffer bytes, or two empty
    // texts.
    void GetName(int32_t id, char* name, char* title) override;
    // Writes the names-check word list to "miaumiau.dat" in the "ChatMainDirectory" directory.
    void Save() override;

    // The same with the answer: 1 for a known id other than 0, else 0.
    int GetName(char* name, char* title, int32_t id) const;
    // The known record of the id, or null.
    const NameRecord* Find(int32_t id) const;
    // The id of the first known character, in ascending id order, whose name equals the name without
    // regard to case; 0 when none.
    int32_t IdByName(const char* name) const;
    // Record 34: files the introduced character unless known, then shows "<name> <title> has
    // introduced herself|himself to you.\n" from the stored entry. The reader moves past the 52 bytes;
    // a record cut short adds and shows nothing and leaves the reader failed.
    void OnIntroduction(RecordReader& reader);
    // 1 when the text contains no listed word, else 0. Character creation asks through these two.
    virtual int CheckText(const char* text) const;
    // 1 when the own player's name or title contains a listed word, else 0.
    virtual int CheckOwnName() const;
    // Empties the known characters (entering the world).
    void Clear();
    int Count() const { return static_cast<int>(m_Known.size()); }
    // The names-check list; the client fills nothing into it.
    void AddCheckWord(int32_t id, const char* word);

private:
    // A known character's record and when it was filed (a running number: the higher, the younger).
    struct KnownName {
        NameRecord record;
        uint64_t filed = 0;
    };

    bool HasListedWord(const char* text) const;
    // Forgets the oldest name filed that is not in use; false when every name is in use.
    bool ForgetOldestUnused();

    WorldLogic* m_pLogic;
    std::map<int32_t, KnownName> m_Known;
    // The known ids by when they were filed, the oldest first.
    std::map<uint64_t, int32_t> m_Filed;
    uint64_t m_uLastFiled = 0;
    NameInUse m_InUse;
    ThingLimit m_Limit{"Known characters", kMostKnown, "names"};
    std::multimap<int32_t, NameRecord> m_CheckWords;
};

// "You have introduced yourself to <display name>.\n" in style 0 with the id.
void showIntroducedYourself(int32_t id);
// Builds the path of the chat's main file and discards it, as the world logic's constructor does.
void makeChatFilePath();
// Raises byte i of a saved word by this amount (modulo 256).
extern const uint8_t g_aucNamesCheckShift[16];
