// Arbitrary coded bytes and lengths through the chat decoder, over generated dictionaries: the first
// two bytes give the length handed to Decode (which may exceed the bytes), the rest are the bytes.

#include "engine/MemFile.h"
#include "net/ChatSystem.h"
#include "tools/chatdict/ChatWordLists.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

ChatSystem& chat() {
    static const chatdict::DictionaryTexts texts = [] {
        chatdict::DictionaryTexts made;
        std::string error;
        chatdict::buildDictionaries(chatdict::syntheticBasicList(1, 128), chatdict::syntheticLongList(2, 300),
                                    chatdict::syntheticLongList(3, 300), made, error);
        return made;
    }();
    static const std::unique_ptr<ChatSystem> system = [] {
        CMemFile basic;
        CMemFile extended;
        CMemFile extra;
        basic.Attach(reinterpret_cast<uint8_t*>(const_cast<char*>(texts.basic.data())),
                     static_cast<int>(texts.basic.size()), false);
        extended.Attach(reinterpret_cast<uint8_t*>(const_cast<char*>(texts.extended.data())),
                        static_cast<int>(texts.extended.size()), false);
        extra.Attach(reinterpret_cast<uint8_t*>(const_cast<char*>(texts.extra.data())),
                     static_cast<int>(texts.extra.size()), false);
        return std::make_unique<ChatSystem>(nullptr, &basic, &extended, &extra);
    }();
    return *system;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    ChatSystem& system = chat();
    const int length = static_cast<int16_t>(data[0] | data[1] << 8);
    const size_t bytes = std::min<size_t>(size - 2, ChatSystem::kCodedSize);
    std::memset(system.CodedMessage(), 0xFF, ChatSystem::kCodedSize);
    std::memcpy(system.CodedMessage(), data + 2, bytes);
    system.Decode(length);
    // A pass starts below 600 characters and adds at most 1 + 1 + 20 + 17 + 17 of them.
    if (std::strlen(system.DecodedText()) > 600 + 56) {
        std::abort();
    }
    return 0;
}
