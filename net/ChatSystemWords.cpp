// ChatSystem: the typed-word counter, the word completion and the suggest file.

#include "net/ChatSystem.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Counts typed words, offers the most used ones as completions of a prefix and writes them all to
// a file. These jobs share m_TypedWords, a tree ordered by text: CountWord fills it, Complete
// walks forward from the node FirstNotBelow finds, and WriteSuggestFile goes through it backwards.
// Words shorter than kMinLetters are ignored.
void ChatSystem::CountWord() {
    if (std::strlen(m_szWord) < ChatWordDictionary::kMinLetters) {
        return;
    }
    ChatTypedWord* counted = m_TypedWords.Find(m_szWord);
    if (counted != nullptr) {
        ++counted->count;
        return;
    }
    auto* word = new ChatTypedWord{m_iTypedWordCount, {}, 1};
    std::memcpy(word->szWord, m_szWord, sizeof(word->szWord));
    m_TypedWords.Insert(word);
    ++m_iTypedWordCount;
}

ChatTypedWords::Node* ChatSystem::FirstNotBelow(const char* prefix) const {
    ChatTypedWords::Node* found = m_TypedWords.Nil();
    for (ChatTypedWords::Node* node = m_TypedWords.Root(); !m_TypedWords.IsNil(node);) {
        if (compareKeyText(node->GetKey(), prefix) >= 0) {
            // Remembered while the search goes on to the left for a smaller match. With CAT, DOG
            // and DOT stored, "DO" gives DOG.
            found = node;
            node = node->Left();
        } else {
            node = node->Right();
        }
    }
    return found;
}

// The candidates are the words from the first one not below the prefix for as long as they begin with
// it (the range below the prefix with its last character raised by one).
void ChatSystem::Complete(const char* prefix, const Completion** results, int* count) {
    // The zero fill also terminates each result, as strncpy below leaves the last byte alone.
    // Callers get a pointer to this member, so the next call overwrites their results.
    std::memset(m_aszCompletions, 0, sizeof(m_aszCompletions));
    const size_t prefixLength = std::strlen(prefix);
    std::vector<const ChatTypedWord*> candidates;
    for (ChatTypedWords::Node* node = FirstNotBelow(prefix);
         !m_TypedWords.IsNil(node) && std::strncmp(node->GetKey(), prefix, prefixLength) == 0;
         node = node->Next()) {
        candidates.push_back(node->Value());
    }
    std::sort(candidates.begin(), candidates.end(), [](const ChatTypedWord* a, const ChatTypedWord* b) {
        // DOOR used 5 times, DOT 3 and DOG 3 come out in that order: ties go by descending text.
        return a->count != b->count ? a->count > b->count : compareKeyText(a->szWord, b->szWord) > 0;
    });
    const int found = std::min(static_cast<int>(candidates.size()), kMaxCompletions);
    for (int i = 0; i < found; ++i) {
        std::strncpy(m_aszCompletions[i], candidates[i]->szWord, kCompletionSize - 1);
    }
    *results = m_aszCompletions;
    *count = found;
}

// Count, then one record per word in descending byte order: id, uses, length + 1, the word and a zero.
void ChatSystem::WriteSuggestFile() const {
    std::string path;
    if (g_pDirectoryTable == nullptr || !g_pDirectoryTable->GetPath("ChatSuggestDictionaryTemp", path)) {
        logDebug("Chat: the data directory table has no \"ChatSuggestDictionaryTemp\", no suggest file is "
                 "written\n");
        return;
    }
    int size = 4;
    for (const ChatTypedWord* word : m_TypedWords) {
        // Must match the record written below: HELLO alone makes a file of 4 + 12 + 6 = 22 bytes.
        size += 12 + static_cast<int>(std::strlen(word->szWord)) + 1;
    }
    CMemFile records;
    if (!records.Reserve(size)) {
        return;
    }
    records.PutInt32(m_TypedWords.Count());
    for (ChatTypedWords::Node* node = m_TypedWords.Last(); !m_TypedWords.IsNil(node); node = node->Prev()) {
        const ChatTypedWord* word = node->Value();
        const int length = static_cast<int>(std::strlen(word->szWord)) + 1;
        records.PutInt32Pair(word->id, word->count);
        records.PutInt32(length);
        records.PutString(word->szWord);
    }
    // Opening with "wb" empties an existing file, so it waits until the records are built; a
    // failed Reserve leaves the old file untouched.
    FILE* file = OpenDataFile(path.c_str(), "wb");
    if (file == nullptr) {
        logDebug("Chat: cannot create the suggest file \"%s\"\n", path.c_str());
        return;
    }
    if (!records.WriteToHandle(file)) {
        logDebug("Chat: cannot write the suggest file \"%s\"\n", path.c_str());
    }
    std::fclose(file);
}
