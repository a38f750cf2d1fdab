#include "net/ChatSystem.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint8_t kSpaceCode = 0;
constexpr uint8_t kBarCode = 63;
constexpr uint8_t kBasicFirst = 64;
constexpr uint8_t kExtendedFirst = 192;
constexpr uint8_t kExtraMark = 255;
// The code bytes limit the codes: an extended code's first byte is 192 to 254, an extra code's high
// byte is never 255.
constexpr int kExtendedCodeLimit = (kExtraMark - kExtendedFirst) * 256;
constexpr int kExtraCodeLimit = kExtraMark * 256;

bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

int capitalRun(const char* text, int length) {
    int run = 0;
    while (run < length && isCapital(text[run])) {
        ++run;
    }
    return run;
}

std::unique_ptr<CMemFile> openDictionary(const char* key) {
    std::string name;
    if (g_pDirectoryTable == nullptr || !g_pDirectoryTable->GetPath(key, name)) {
        logDebug("Chat: the data directory table has no \"%s\", that dictionary stays empty\n", key);
        return nullptr;
    }
    std::unique_ptr<CMemFile> file(OpenArchiveFile(name.c_str()));
    if (file == nullptr) {
        logDebug("Chat: the game-logic archive has no \"%s\" (%s), that dictionary stays empty\n",
                 name.c_str(), key);
    }
    return file;
}

} // namespace

ChatSystem::ChatSystem(PlayerLogic* logic) : m_pLogic(logic) {
    m_BasicDictionary.Load(openDictionary("ChatBDictionary").get());
    m_ExtendedDictionary.Load(openDictionary("ChatEDictionary").get());
    m_ExtraDictionary.Load(openDictionary("ChatEEDictionary").get());
}

ChatSystem::ChatSystem(PlayerLogic* logic, CMemFile* basic, CMemFile* extended, CMemFile* extra)
    : m_pLogic(logic) {
    m_BasicDictionary.Load(basic);
    m_ExtendedDictionary.Load(extended);
    m_ExtraDictionary.Load(extra);
}

ChatSystem::~ChatSystem() {
    WriteSuggestFile();
    m_TypedWords.ClearAndDelete();
    ForgetSeenTells();
}

// The plain text holds at most 1023 characters (1024 when unterminated); each adds at most one byte
// and a word code is never longer than its word, so the coded message stays far inside its buffer.
int ChatSystem::Encode() {
    const int length = static_cast<int>(strnlen(m_szPlainText, kPlainTextSize));
    m_iCodedLength = 0;
    PutSpace();
    m_bLeadingSpace = true;
    int at = 0;
    while (at < length) {
        const char c = m_szPlainText[at];
        if (isCapital(c)) {
            at += EncodeRun(m_szPlainText + at, capitalRun(m_szPlainText + at, length - at));
            continue;
        }
        const auto byte = static_cast<uint8_t>(c);
        if (byte == ' ') {
            PutSpace();
        } else if (byte == '|') {
            Put(kBarCode);
        } else if (byte > ' ' && byte <= '^') {
            Put(static_cast<uint8_t>(byte - ' '));
        }
        ++at;
    }
    Put(kExtraMark);
    Put(kExtraMark);
    if (m_bLeadingSpace) {
        std::memmove(m_aCoded, m_aCoded + 1, static_cast<size_t>(m_iCodedLength - 1));
        --m_iCodedLength;
    }
    return 0;
}

void ChatSystem::Put(uint8_t code) {
    m_aCoded[m_iCodedLength++] = code;
}

void ChatSystem::PutSpace() {
    m_iLastSpace = m_iCodedLength;
    Put(kSpaceCode);
}

// Codes a run of capitals and returns how many of its letters it used; the rest is scanned again.
int ChatSystem::EncodeRun(const char* run, int length) {
    if (length < ChatWordDictionary::kMinLetters || length > ChatWordDictionary::kMaxLetters) {
        for (int i = 0; i < length; ++i) {
            Put(static_cast<uint8_t>(run[i] - ' '));
        }
        return length;
    }
    std::memcpy(m_szWord, run, static_cast<size_t>(length));
    m_szWord[length] = 0;
    CountWord();
    for (int n = length; n >= ChatWordDictionary::kMinLetters; --n) {
        m_szWord[n] = 0;
        if (PutWordCode(n)) {
            return n;
        }
    }
    for (int i = 0; i < ChatWordDictionary::kMinLetters; ++i) {
        Put(static_cast<uint8_t>(run[i] - ' '));
    }
    return ChatWordDictionary::kMinLetters;
}

// Writes the code of the word in the word buffer when a dictionary holds it: basic, extended, extra.
bool ChatSystem::PutWordCode(int length) {
    const int slot = m_BasicDictionary.Find(m_szWord);
    if (slot >= 0) {
        DropSpaceBefore();
        Put(static_cast<uint8_t>(kBasicFirst + slot));
        return true;
    }
    int code = m_ExtendedDictionary.Find(m_szWord, length);
    if (code >= 0 && code < kExtendedCodeLimit) {
        DropSpaceBefore();
        Put(static_cast<uint8_t>(kExtendedFirst + code / 256));
        Put(static_cast<uint8_t>(code % 256));
        return true;
    }
    code = m_ExtraDictionary.Find(m_szWord, length);
    if (code >= 0 && code < kExtraCodeLimit) {
        DropSpaceBefore();
        Put(kExtraMark);
        Put(static_cast<uint8_t>(code / 256));
        Put(static_cast<uint8_t>(code % 256));
        return true;
    }
    return false;
}

// A space code right before a word code goes (the word brings its own space when decoded); a zero byte
// that ends an earlier word code is not a space code and stays.
void ChatSystem::DropSpaceBefore() {
    if (m_iLastSpace < 0 || m_iLastSpace != m_iCodedLength - 1) {
        return;
    }
    if (m_iLastSpace == 0) {
        m_bLeadingSpace = false;
    }
    --m_iCodedLength;
    m_iLastSpace = -1;
}

// Each pass handles, in this order and each at most once, a character, a "|", a basic word, an extended
// word and an extra word at the current byte; a pass that finds none of them (a cut code) ends it.
void ChatSystem::Decode(int codedLength) {
    std::memset(m_szDecodedText, 0, sizeof(m_szDecodedText));
    const int end = codedLength < 0 ? 0 : (codedLength > kCodedSize ? kCodedSize : codedLength);
    const uint8_t* coded = m_aCoded;
    int at = 0;
    int length = 0;
    while (length < kMaxDecodedCharacters && at < end &&
           !(at + 1 < end && coded[at] == kExtraMark && coded[at + 1] == kExtraMark)) {
        const int start = at;
        if (at < end && coded[at] < kBarCode) {
            AppendCharacter(static_cast<char>(coded[at++] + ' '), length);
        }
        if (at < end && coded[at] == kBarCode) {
            AppendCharacter('|', length);
            ++at;
        }
        if (at < end && coded[at] >= kBasicFirst && coded[at] < kExtendedFirst) {
            AppendWord(m_BasicDictionary.Word(coded[at++] - kBasicFirst), length);
        }
        if (at + 1 < end && coded[at] >= kExtendedFirst && coded[at] < kExtraMark) {
            AppendWord(m_ExtendedDictionary.Word((coded[at] - kExtendedFirst) * 256 + coded[at + 1]), length);
            at += 2;
        }
        if (at + 2 < end && coded[at] == kExtraMark && coded[at + 1] != kExtraMark) {
            AppendWord(m_ExtraDictionary.Word(coded[at + 1] * 256 + coded[at + 2]), length);
            at += 3;
        }
        if (at == start) {
            break;
        }
    }
}

// A pass starts below 600 characters and adds at most a character, a "|" and three words of at most 19
// letters with their spaces, so the text never reaches the end of its buffer.
void ChatSystem::AppendCharacter(char c, int& length) {
    m_szDecodedText[length++] = c;
}

// A word code adds a space and the word; a code that names no stored word adds only the space.
void ChatSystem::AppendWord(const char* word, int& length) {
    AppendCharacter(' ', length);
    for (const char* c = word; c != nullptr && *c != 0; ++c) {
        AppendCharacter(*c, length);
    }
}
