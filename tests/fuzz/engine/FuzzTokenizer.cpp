// Arbitrary bytes through the memory file's tokenizer, line reader, seeks and field reads. The first
// byte chooses the capacity of the word buffer; the rest is the text, held in a buffer of exactly its
// size so that any read past the end is caught.

#include "engine/MemFile.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    int capacity = data[0] % 64 + 1;
    auto* text = new uint8_t[size - 1 ? size - 1 : 1];
    std::memcpy(text, data + 1, size - 1);
    CMemFile file;
    file.Attach(text, static_cast<int>(size - 1), true);

    char word[256];
    // The backward seeks can revisit bytes, so the number of steps is bounded.
    for (int step = 0; file.GetRemaining() > 0 && step < 20000; ++step) {
        switch (step % 9) {
        case 0:
            file.ReadWord(word, capacity);
            break;
        case 1:
            file.ReadInt();
            break;
        case 2:
            file.ReadFloat();
            break;
        case 3:
            file.ReadHex();
            break;
        case 4:
            file.ReadLine(word, capacity);
            break;
        case 5:
            file.ReadDouble();
            break;
        case 6: {
            uint32_t value;
            file.ReadUInt32(value);
            break;
        }
        case 7:
            file.Seek(-(file.GetPosition() / 2), 1);
            file.Skip(1 + file.GetRemaining() / 2);
            break;
        default:
            file.ReadUInt();
            file.SkipLine();
            break;
        }
    }
    return 0;
}
