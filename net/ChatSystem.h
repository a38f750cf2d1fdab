#pragma once
// The chat object's codec: every chat line is coded before it goes to the server and expanded when it
// arrives. Printable characters become one-byte codes; runs of capital letters found in one of the
// three dictionaries become one-, two- or three-byte word codes. The player's typed words are counted
// for the chat edit box's word completion and written to the suggest file when the object goes.
//
// Code bytes: 0 to 62 the characters 32 to 94; 63 "|"; 64 to 191 a basic word; 192 to 254 and one
// more byte an extended word; 255 and two more bytes an extra word; 255, 255 the end mark.

#include "engine/SortedMap.h"
#include "net/ChatDictionary.h"

#include <cstdint>

class CMemFile;
class PlayerLogic;

// A word the player typed: the running number of its first insertion and how often it was typed.
struct ChatTypedWord {
    int32_t id;
    char szWord[ChatWordDictionary::kMaxLetters + 1];
    int32_t count;
};

// The typed words in byte order of their text (unsigned bytes).
using ChatTypedWords = SortedMap<ChatTypedWord, TextKey<ChatTypedWord, &ChatTypedWord::szWord>>;

class ChatSystem {
public:
    static constexpr int kPlainTextSize = 1024;
    static constexpr int kCodedSize = 2048;
    static constexpr int kDecodedSize = 1024;
    static constexpr int kMaxDecodedCharacters = 600;
    static constexpr int kCompletionSlots = 10;
    static constexpr int kCompletionSize = 20;
    static constexpr int kMaxCompletions = 4;

    using Completion = char[kCompletionSize];

    // Loads the dictionaries named by the data directory table's "ChatBDictionary",
    // "ChatEDictionary" and "ChatEEDictionary" from the game-logic archive, in that order; a missing
    // key or entry leaves that dictionary empty. The player logic is kept (null before it exists).
    explicit ChatSystem(PlayerLogic* logic);
    // The same with the three dictionary texts already open (null for a missing one).
    ChatSystem(PlayerLogic* logic, CMemFile* basic, CMemFile* extended, CMemFile* extra);
    // Writes the typed words to the suggest file, then frees them.
    ~ChatSystem();
    ChatSystem(const ChatSystem&) = delete;
    ChatSystem& operator=(const ChatSystem&) = delete;

    // Codes the plain text into the coded message and sets the coded length (end mark included);
    // counts every run of 3 to 16 capital letters. Returns 0.
    int Encode();
    // Expands the first codedLength bytes of the coded message into the decoded text. Decoding ends at
    // the end mark, after 600 characters, or at the end of those bytes; a code cut by that end adds
    // nothing.
    void Decode(int codedLength);
    // Counts the word in the word buffer (3 letters or more) in the typed words.
    void CountWord();
    // The counted words that begin with the prefix, most typed first (equal counts: the later word in
    // byte order first), at most four, into the completion slots; *results receives the slots and
    // *count their number.
    void Complete(const char* prefix, const Completion** results, int* count);

    char* PlainText() { return m_szPlainText; }
    uint8_t* CodedMessage() { return m_aCoded; }
    int CodedLength() const { return m_iCodedLength; }
    const char* DecodedText() const { return m_szDecodedText; }
    char* Word() { return m_szWord; }
    const ChatTypedWords& TypedWords() const { return m_TypedWords; }
    int TypedWordCount() const { return m_iTypedWordCount; }
    const ChatBasicDictionary& BasicDictionary() const { return m_BasicDictionary; }
    const ChatWordDictionary& ExtendedDictionary() const { return m_ExtendedDictionary; }
    const ChatWordDictionary& ExtraDictionary() const { return m_ExtraDictionary; }
    PlayerLogic* Logic() const { return m_pLogic; }
    // The character a tell or party line goes to (0 for none); sending a line clears it.
    int32_t TargetId() const { return m_iTargetId; }
    void SetTargetId(int32_t id) { m_iTargetId = id; }

private:
    void Put(uint8_t code);
    void PutSpace();
    int EncodeRun(const char* run, int length);
    bool PutWordCode(int length);
    void DropSpaceBefore();
    void AppendCharacter(char c, int& length);
    void AppendWord(const char* word, int& length);
    ChatTypedWords::Node* FirstNotBelow(const char* prefix) const;
    void WriteSuggestFile() const;

    PlayerLogic* m_pLogic;
    ChatBasicDictionary m_BasicDictionary;
    ChatWordDictionary m_ExtendedDictionary{"ChatEDictionary"};
    ChatWordDictionary m_ExtraDictionary{"ChatEEDictionary"};
    char m_szPlainText[kPlainTextSize] = {};
    uint8_t m_aCoded[kCodedSize] = {};
    int m_iCodedLength = 0;
    char m_szDecodedText[kDecodedSize] = {};
    char m_szWord[ChatWordDictionary::kMaxLetters + 1] = {};
    ChatTypedWords m_TypedWords;
    int m_iTypedWordCount = 0;
    char m_aszCompletions[kCompletionSlots][kCompletionSize] = {};
    // Encoding state: whether the virtual leading space is still the first byte, and where the last
    // space code was written (a dictionary code removes a space code right before it).
    bool m_bLeadingSpace = false;
    int m_iLastSpace = -1;
    int32_t m_iTargetId = 0;
};
