// Arbitrary typed lines through the chat system of a player logic without game data (the network services
// installed): the first byte picks the input channel, the rest is the line (not terminated: the chat system
// takes it from a terminated copy as the edit box gives it).

#include "engine/InputStep.h"
#include "logic/KnownCharacters.h"
#include "net/ChatSystem.h"
#include "net/PlayerLogic.h"
#include "tests/fuzz/net/FuzzPlayerLogic.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PlayerLogic* logic = [] {
        PlayerLogic* made = makeFuzzPlayerLogic(true);
        made->m_pCharacterNames->Add(4111, "Sparrow", "of the cast");
        return made;
    }();
    if (size == 0) {
        return 0;
    }
    ChatSystem* chat = logic->Chat();
    chat->SetChannelFilter(ChatSystem::kTellChannel + 16 * (data[0] % 4), ChatSystem::kInputChannel);
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    chat->ProcessLine(line.c_str());
    if (std::memchr(chat->PlainText(), 0, ChatSystem::kPlainTextSize) == nullptr || chat->CodedLength() < 0 ||
        chat->CodedLength() > ChatSystem::kCodedSize ||
        std::memchr(chat->CommandWord(), 0, ChatSystem::kCommandWordSize) == nullptr) {
        __builtin_trap();
    }
    g_iPendingAction = 0;
    return 0;
}
