// Arbitrary text as each of the chat's three dictionary entries: the input is split at its first two
// zero bytes into the basic, extended and extra texts. The loaded dictionaries then code and expand a
// few lines, and every word found must map back to itself.

#include "engine/MemFile.h"
#include "net/ChatSystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitAtZeros(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part < 2) {
            ++part;
        } else {
            parts[part].push_back(static_cast<char>(data[i]));
        }
    }
    return parts;
}

void attach(CMemFile& file, std::string& text) {
    file.Attach(reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()), false);
}

void checkWords(const ChatWordDictionary& dictionary) {
    for (int b = 0; b < ChatWordDictionary::kBuckets; ++b) {
        for (int slot = 0; slot < dictionary.Count(b); ++slot) {
            const char* word = dictionary.SlotWord(b, slot);
            const int32_t code = dictionary.SlotCode(b, slot);
            if (std::strcmp(dictionary.Word(code), word) != 0 || std::strlen(word) > 16) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) {
        return 0;
    }
    std::vector<std::string> texts = splitAtZeros(data, size);
    CMemFile basic;
    CMemFile extended;
    CMemFile extra;
    attach(basic, texts[0]);
    attach(extended, texts[1]);
    attach(extra, texts[2]);
    ChatSystem chat(nullptr, &basic, &extended, &extra);
    checkWords(chat.ExtendedDictionary());
    checkWords(chat.ExtraDictionary());
    const char* lines[] = {"HELLO WORLD", "ABC ABCD ABCDE ABCDEFGHIJKLMNOP", "GO HOME|NOW 123",
                           texts[1].c_str()};
    for (const char* line : lines) {
        std::strncpy(chat.PlainText(), line, ChatSystem::kPlainTextSize - 1);
        chat.Encode();
        if (chat.CodedLength() < 2 || chat.CodedLength() > ChatSystem::kPlainTextSize + 2) {
            std::abort();
        }
        chat.Decode(chat.CodedLength());
    }
    return 0;
}
