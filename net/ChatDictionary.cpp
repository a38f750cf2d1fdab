/*
 * Loads the chat codec's dictionaries from word texts and translates between words and codes in
 * both directions. The basic dictionary compares its fixed slots one by one. The larger kind reads
 * all its words, checks that their lengths run in order, and only then numbers them into buckets
 * by length; Find and Word both rely on that numbering. A failed load leaves it empty, and
 * look-ups then find nothing.
 */
#include "net/ChatDictionary.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/SortedMapKeys.h"

#include <algorithm>
#include <cstring>

namespace {

// Longer words are cut to this by the tokenizer, which is still longer than any word kept.
constexpr int kReadBufferSize = 256;

} // namespace

void ChatBasicDictionary::Load(CMemFile* file) {
    std::memset(m_aszWords, 0, sizeof(m_aszWords));
    if (file == nullptr) {
        return;
    }
    char word[kReadBufferSize];
    // The slot advances even when a word is refused, so the words after it keep their codes. A
    // word of 19 characters fits with its terminator; one of 20 does not.
    for (int slot = 0; slot < kSlots && file->ReadWord(word, sizeof(word)) > 0; ++slot) {
        if (std::strlen(word) >= kSlotSize) {
            logDebug(
                "Chat basic dictionary: the word %.32s... in slot %d is longer than %d characters, its slot "
                "stays empty\n",
                word, slot, kSlotSize - 1);
            continue;
        }
        std::strcpy(m_aszWords[slot], word);
    }
}

int ChatBasicDictionary::Find(const char* word) const {
    for (int slot = 0; slot < kSlots; ++slot) {
        // An empty slot equals an empty word, so the word looked up should not be empty; the chat
        // encoder passes at least three letters.
        if (std::strcmp(m_aszWords[slot], word) == 0) {
            return slot;
        }
    }
    return -1;
}

const char* ChatBasicDictionary::Word(int slot) const {
    return slot >= 0 && slot < kSlots ? m_aszWords[slot] : "";
}

ChatWordDictionary::ChatWordDictionary(const char* name) : m_szName(name) {}

void ChatWordDictionary::Clear() {
    for (std::vector<Slot>& bucket : m_aBuckets) {
        bucket.clear();
    }
}

bool ChatWordDictionary::Load(CMemFile* file) {
    // Clearing comes first so that a null or refused text does not leave the words of an earlier
    // load behind.
    Clear();
    std::vector<std::string> words;
    if (file == nullptr) {
        return false;
    }
    ReadWords(*file, words);
    if (!LengthsInOrder(words)) {
        logDebug("Chat dictionary %s: its words do not run by length from %d to %d letters with every length "
                 "present; the dictionary stays empty\n",
                 m_szName, kMinLetters, kMaxLetters);
        return false;
    }
    Fill(words);
    return true;
}

void ChatWordDictionary::ReadWords(CMemFile& file, std::vector<std::string>& words) const {
    char word[kReadBufferSize];
    std::string firstSkipped;
    int skipped = 0;
    while (file.ReadWord(word, sizeof(word)) > 0) {
        const size_t length = std::strlen(word);
        // Long words are left out before the order check, so they cannot upset it. Words under
        // three letters are kept here and make that check refuse the text.
        if (length > kMaxLetters) {
            if (skipped++ == 0) {
                firstSkipped.assign(word, std::min<size_t>(length, 32));
            }
            continue;
        }
        words.emplace_back(word, length);
    }
    if (skipped > 0) {
        logDebug("Chat dictionary %s: %d words longer than %d letters are skipped, the first %s...\n",
                 m_szName, skipped, kMaxLetters, firstSkipped.c_str());
    }
}

bool ChatWordDictionary::LengthsInOrder(const std::vector<std::string>& words) const {
    // The first length needs its own test: a text starting with four letters would otherwise pass
    // the loop as a step up from three.
    if (words.empty() || words.front().size() != kMinLetters) {
        return false;
    }
    size_t expected = kMinLetters;
    for (const std::string& word : words) {
        // A length may repeat or grow by one. Lengths 3, 3, 4, 6 fail at the 6, and 3, 4, 3 fails
        // at the last 3.
        if (word.size() == expected + 1) {
            ++expected;
        } else if (word.size() != expected) {
            return false;
        }
    }
    return expected == kMaxLetters;
}

// The loader's numbering: each bucket's words take consecutive codes, then its emptied last slot takes
// one more, and the next bucket goes on from there.
void ChatWordDictionary::Fill(const std::vector<std::string>& words) {
    // The code runs on across buckets. With two words of three letters, they get 0 and 1, the
    // emptied slot gets 2, and the first word of four letters gets 3.
    int32_t code = 0;
    size_t next = 0;
    for (int b = 0; b < kBuckets; ++b) {
        std::vector<Slot>& bucket = m_aBuckets[b];
        const size_t length = static_cast<size_t>(b + kMinLetters);
        const size_t first = next;
        while (next < words.size() && words[next].size() == length) {
            ++next;
        }
        // One slot is held back for the emptied last one. next is already past every word of this
        // length, so the surplus takes no code and does not reach the next bucket.
        const size_t kept = std::min<size_t>(next - first, kSlots - 1);
        if (kept < next - first) {
            logDebug("Chat dictionary %s: more than %d words of %zu letters, the rest are skipped\n",
                     m_szName, kSlots - 1, length);
        }
        bucket.reserve(kept + 1);
        for (size_t i = first; i < first + kept; ++i) {
            bucket.push_back(Slot{words[i], code++});
        }
        bucket.push_back(Slot{std::string(), code++});
    }
}

int ChatWordDictionary::Find(const char* word, int length) const {
    if (length < kMinLetters || length > kMaxLetters) {
        return -1;
    }
    const std::vector<Slot>& bucket = m_aBuckets[length - kMinLetters];
    if (bucket.empty()) {
        return -1;
    }
    size_t slot = 0;
    // The walk needs each bucket's words in ascending compareKeyText order; loading checks only
    // their lengths. It stops on the last slot at the latest, whose empty text equals no word of
    // three letters or more.
    while (slot + 1 < bucket.size() && compareKeyText(bucket[slot].word.c_str(), word) < 0) {
        ++slot;
    }
    return bucket[slot].word == word ? bucket[slot].code : -1;
}

const char* ChatWordDictionary::Word(int code) const {
    const std::vector<Slot>* found = nullptr;
    for (const std::vector<Slot>& bucket : m_aBuckets) {
        // First codes rise from bucket to bucket, so the last match is the right one. With first
        // codes 0 and 3, code 2 gives slot 2 of the first bucket, while a negative code matches
        // none.
        if (!bucket.empty() && bucket[0].code <= code) {
            found = &bucket;
        }
    }
    if (found == nullptr) {
        return nullptr;
    }
    const size_t slot = static_cast<size_t>(code - (*found)[0].code);
    // The emptied slot gives an empty text, not null. The pointer lasts until the dictionary is
    // loaded again.
    return slot < found->size() ? (*found)[slot].word.c_str() : nullptr;
}
