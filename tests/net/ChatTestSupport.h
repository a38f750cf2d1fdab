/*
 * Feeds dictionary texts held in memory to a ChatSystem and runs single lines through its codec as
 * strings and byte vectors that a test can compare. The texts, built by smallDictionaries for
 * instance, go to makeChat, and the object it returns goes to encode and decode. Both work in the
 * object's own buffers, so a call overwrites what the last one left there, while the words counted
 * by encoding add up over the object's life.
 */
#pragma once
// Chat objects over dictionaries that chatdict builds, without a game directory.

#include "engine/MemFile.h"
#include "net/ChatSystem.h"
#include "tools/chatdict/ChatWordLists.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace chattest {

// The size leaves out the string's closing zero. The cast is needed because Attach takes a pointer
// to bytes that are not const.
inline void attachText(CMemFile& file, const std::string& text) {
    file.Attach(reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), static_cast<int>(text.size()),
                false);
}

// The three files are locals and gone on return, so the constructor has to take all it needs from
// them.
inline std::unique_ptr<ChatSystem> makeChat(const chatdict::DictionaryTexts& texts) {
    CMemFile basic;
    CMemFile extended;
    CMemFile extra;
    attachText(basic, texts.basic);
    attachText(extended, texts.extended);
    attachText(extra, texts.extra);
    return std::make_unique<ChatSystem>(nullptr, &basic, &extended, &extra);
}

inline std::vector<uint8_t> encode(ChatSystem& chat, const std::string& text) {
    // Without the zeros the tail of a longer earlier line would be coded too. The copy stops one
    // byte short of the buffer, so a text that is too long is cut and still ends in a zero.
    std::memset(chat.PlainText(), 0, ChatSystem::kPlainTextSize);
    std::memcpy(chat.PlainText(), text.data(), std::min<size_t>(text.size(), ChatSystem::kPlainTextSize - 1));
    chat.Encode();
    // The coded length includes the two end bytes: HELLO gives 65, 255, 255.
    return std::vector<uint8_t>(chat.CodedMessage(), chat.CodedMessage() + chat.CodedLength());
}

inline std::string decode(ChatSystem& chat, const std::vector<uint8_t>& coded) {
    std::memcpy(chat.CodedMessage(), coded.data(), std::min<size_t>(coded.size(), ChatSystem::kCodedSize));
    // Gets the full size even if the copy was cut; Decode clamps it to the buffer.
    chat.Decode(static_cast<int>(coded.size()));
    return chat.DecodedText();
}

// A small dictionary: basic HOME, HELLO, THE (codes 64 to 66); extended AXE 0, BOW 1, FIRE 3, IRON 4,
// STONE 6, then one word of each length 6 to 16 at the codes 8, 10, ... 28; extra one word of each
// length at the codes 0, 2, ... 26 (BEAR 2).
inline chatdict::DictionaryTexts smallDictionaries() {
    const chatdict::WordList basic = {"HOME", "HELLO", "THE"};
    // The builder numbers by word length, not by place in this list, and leaves one empty slot
    // after each length: AXE 0, BOW 1, empty 2, FIRE 3. A word added here therefore shifts the
    // codes of longer words, which the codec tests spell out.
    const chatdict::WordList extended = {"STONE",
                                         "IRON",
                                         "FIRE",
                                         "BOW",
                                         "AXE",
                                         "SHIELD",
                                         "WARRIOR",
                                         "CREATURE",
                                         "ADVENTURE",
                                         "BLACKSMITH",
                                         "BATTLEFIELD",
                                         "CONSTRUCTION",
                                         "ADMINISTRATOR",
                                         "INTERPLANETARY",
                                         "CHARACTERISTICS",
                                         "MISUNDERSTANDING"};
    const chatdict::WordList extra = {
        "ANT",           "BEAR",           "EAGLE",           "BADGER",          "DOLPHIN",
        "AARDVARK",      "ALBATROSS",      "SALAMANDER",      "CATERPILLAR",     "BRONTOSAURUS",
        "TYRANNOSAURUS", "CARRIERPIGEONS", "HAMMERHEADSHARK", "SPOTTEDHYENAPACK"};
    chatdict::DictionaryTexts texts;
    std::string error;
    if (!chatdict::buildDictionaries(basic, extended, extra, texts, error)) {
        // An ASSERT macro cannot stand in a function that returns a value, so the test is marked
        // as failed and runs on with the texts as they are.
        ADD_FAILURE() << error;
    }
    return texts;
}

} // namespace chattest
