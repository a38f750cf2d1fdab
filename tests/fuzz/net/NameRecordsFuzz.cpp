// Arbitrary bytes as the network's name records through the bounded reader: the first byte chooses
// record 34 (an introduction), 99 (a known character), 10 (a ranged shot, the reader on its type byte),
// 94 (a game message) or the known-characters list of message 96; the rest is the message. Every record
// is read repeatedly until the reader fails or ends, as a report would.
#include "logic/RecordReader.h"
#include "net/CharacterNames.h"
#include "net/CombatTexts.h"
#include "net/GameMessages.h"
#include "net/Introductions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    CharacterNames names(nullptr);
    const CombatTexts texts(nullptr);
    RecordReader reader(data + 1, size - 1);
    for (int records = 0; records < 64 && !reader.Failed() && reader.Remaining() > 0; ++records) {
        const size_t before = reader.Position();
        switch (data[0] % 5) {
        case 0:
            names.OnIntroduction(reader);
            break;
        case 1:
            CIntroductions::ReadIntroductions(&names, reader);
            break;
        case 2:
            texts.ShotResult(reader);
            if (reader.Position() == before) {
                reader.Skip(1);
            }
            break;
        case 3:
            showGameMessage(reader.I16());
            break;
        default: {
            int32_t last = 0;
            CIntroductions::ReadKnownList(&names, reader, &last);
            break;
        }
        }
    }
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    names.GetName(name, title, 5000);
    names.IdByName("x");
    return 0;
}
