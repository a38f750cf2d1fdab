#pragma once
// CIntroductions: who a creature has introduced itself to and who to it (created and deleted with each
// creature; no message fills the lists in this client), and the two readers of known-character entries
// from the server: the known-characters list of the start-up and the introduction record 99.

#include <cstdint>
#include <map>

class CharacterNames;
class Model;
class RecordReader;

class CIntroductions {
public:
    // One 12-byte entry of either list.
    struct Entry {
        int32_t id = 0;
        int32_t value = 0;
        int32_t age = 0;
    };
    // A chunk of fewer entries than this is the last of the list.
    static constexpr int kChunkEntries = 10;

    explicit CIntroductions(Model* model) : m_pModel(model) {}
    virtual ~CIntroductions() = default;

    // Reads 52-byte entries into the known characters until an entry id of 1 (consumed) or the end of
    // the message; last becomes each entry's id, and 1 after the loop when fewer than 10 were read.
    // An entry cut short adds nothing and leaves the reader failed.
    static void ReadKnownList(CharacterNames* names, RecordReader& reader, int32_t* last);
    // Record 99: one entry added to the known characters; nothing is shown.
    static void ReadIntroductions(CharacterNames* names, RecordReader& reader);

    Model* GetModel() const { return m_pModel; }
    const std::map<int32_t, Entry>& IntroducedTo() const { return m_IntroducedTo; }
    const std::map<int32_t, Entry>& IntroducedBy() const { return m_IntroducedBy; }

private:
    Model* m_pModel;
    std::map<int32_t, Entry> m_IntroducedTo;
    std::map<int32_t, Entry> m_IntroducedBy;
};
