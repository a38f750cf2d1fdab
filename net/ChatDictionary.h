#pragma once
// The chat codec's word dictionaries, each loaded from one text of blank-separated words.
//
// The basic dictionary holds 128 words in fixed slots of 20 bytes; a word's slot is its code.
// The extended and extra dictionaries hold words of 3 to 16 letters in one bucket per length, each
// bucket at most 5000 slots of a word and its code, filled once when the dictionary is loaded. Inside a
// bucket the codes are consecutive from its first slot, and every bucket ends with an emptied slot that keeps
// its code, so a word's code is its position in the text plus the number of its bucket.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CMemFile;

class ChatBasicDictionary {
public:
    static constexpr int kSlots = 128;
    static constexpr int kSlotSize = 20;

    // Reads up to 128 words in the order of their codes; a missing word leaves its slot empty, and so
    // does a word over 19 characters (with a log line). A null file leaves every slot empty.
    void Load(CMemFile* file);
    // The slot holding exactly this word, lowest first; -1 when none does.
    int Find(const char* word) const;
    // The word of a slot; empty for an empty slot or a slot out of range.
    const char* Word(int slot) const;

private:
    char m_aszWords[kSlots][kSlotSize] = {};
};

class ChatWordDictionary {
public:
    static constexpr int kBuckets = 14;
    static constexpr int kSlots = 5000;
    static constexpr int kMinLetters = 3;
    static constexpr int kMaxLetters = 16;

    // name: the dictionary's name in log lines.
    explicit ChatWordDictionary(const char* name);

    // Reads the words sorted by length, every length from 3 to 16 present. Words over 16 letters are
    // skipped, a bucket keeps at most 4999 words (one log line for the long words, one for each full
    // bucket). A text whose lengths do not run from 3
    // to 16 in order would file later words into wrong buckets and shift their codes: it is refused
    // whole (false, log line) and the dictionary stays empty, as it does for a null file.
    bool Load(CMemFile* file);
    // The word's code, or -1: the bucket of its length is walked from slot 0 to the first word not
    // smaller than it (at the latest the bucket's emptied last slot), and that word must be equal.
    int Find(const char* word, int length) const;
    // The word stored under a code: the bucket is the last one whose first code is not above it; null
    // when no slot of that bucket holds the code.
    const char* Word(int code) const;

    // The slots used in a bucket, its emptied last slot included (0 while the dictionary is empty).
    int Count(int bucket) const { return static_cast<int>(m_aBuckets[bucket].size()); }
    const char* SlotWord(int bucket, int slot) const { return m_aBuckets[bucket][slot].word.c_str(); }
    int32_t SlotCode(int bucket, int slot) const { return m_aBuckets[bucket][slot].code; }

private:
    struct Slot {
        std::string word;
        int32_t code = 0;
    };

    void Clear();
    void ReadWords(CMemFile& file, std::vector<std::string>& words) const;
    bool LengthsInOrder(const std::vector<std::string>& words) const;
    void Fill(const std::vector<std::string>& words);

    const char* m_szName;
    std::array<std::vector<Slot>, kBuckets> m_aBuckets;
};
