// Feeds arbitrary bytes to the character and model record readers (93, 94, 95, 111, 120 and the tavern
// contents through the model): the first byte picks the reader, the rest is the message. Nothing is read
// past the message, a reader that refuses leaves the reader failed, and the name and title stay
// terminated.

#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/Tavern.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The world logic without game data: the presets are empty, the ground is flat.
    static OfflineWorld* world = new OfflineWorld(0, D3DXVECTOR3(100.0f, 0.0f, 100.0f));
    if (size == 0) {
        return 0;
    }
    auto bytes = std::make_unique<uint8_t[]>(size);
    std::memcpy(bytes.get(), data, size);
    auto player = std::make_unique<PlayerClient>(world);
    player->m_pTavern = new Tavern(player.get());
    RecordReader reader(bytes.get(), size, 1);
    bool read = false;
    int32_t page = 0;
    int32_t result = 0;
    switch (bytes[0] % 6) {
    case 0:
        read = player->ReadCharacter(reader);
        break;
    case 1:
        read = player->ReadPlayerInfo(reader);
        break;
    case 2:
        read = player->ReadCharacterId(reader);
        break;
    case 3:
        read = player->ReadAppearance(reader);
        break;
    case 4:
        read = player->ReadPosition(reader);
        break;
    default:
        read = player->ReadTavernContents(reader, &page, &result) >= 0;
        break;
    }
    if (reader.Position() > size || read == reader.Failed() ||
        std::memchr(player->m_szName, 0, sizeof(player->m_szName)) == nullptr ||
        std::memchr(player->m_szTitle, 0, sizeof(player->m_szTitle)) == nullptr) {
        __builtin_trap();
    }
    return 0;
}
