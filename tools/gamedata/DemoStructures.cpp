#include "tools/gamedata/DemoStructures.h"

#include "tools/gamedata/DemoContent.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

int sectorOf(float coordinate) {
    return static_cast<int>(std::floor(coordinate / 200.0f));
}

} // namespace

std::vector<structure::Record> demoStructures() {
    return {
        {demo::kStructureShop, demo::kStructureTypeShop, demo::kIconShop, 0, demo::kTextureHoloShop,
         demo::kShopName},
        {demo::kStructureTavern, demo::kStructureTypeTavern, demo::kIconTavern, 0, demo::kTextureHoloTavern,
         demo::kTavernName},
    };
}

std::vector<std::vector<uint8_t>> demoSectorPackets() {
    const std::pair<int32_t, int32_t> placed[] = {{demo::kBallShop, demo::kStructureShop},
                                                  {demo::kBallTavern, demo::kStructureTavern}};
    std::map<std::pair<int, int>,
             std::pair<std::vector<structure::Record>, std::vector<structure::Assignment>>>
        sectors;
    const std::vector<structure::Record> structures = demoStructures();
    for (const auto& [ballId, structureId] : placed) {
        for (const demo::BallPlace& ball : demo::kBalls) {
            if (ball.id != ballId) {
                continue;
            }
            auto& sector = sectors[{sectorOf(ball.centre.x), sectorOf(ball.centre.z)}];
            for (const structure::Record& record : structures) {
                if (record.id == structureId) {
                    sector.first.push_back(record);
                }
            }
            sector.second.push_back({ballId, structureId});
        }
    }
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& [at, contents] : sectors) {
        packets.push_back(structure::sectorContents(static_cast<uint16_t>(at.first),
                                                    static_cast<uint16_t>(at.second), contents.first,
                                                    contents.second));
    }
    return packets;
}

structure::Offer demoTavernOffer() {
    structure::Offer offer;
    offer.name = demo::kTavernName;
    // The offer text as the tavern page reads it: "@", the title and its line end, "#", a number, "#", the
    // description.
    offer.description = std::string("@") + demo::kTavernName + "\r\n#0#" + demo::kTavernDescription;
    // Rooms 1 to 4: a room holds 9 things a quality, and the tavern page counts the rooms on offer from
    // the first it shows, skipping as many as the rented room's quality.
    offer.roomMask = 0x1E;
    offer.prices = {0, 20, 45, 90, 160, 0, 0};
    return offer;
}
