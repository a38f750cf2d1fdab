// Arbitrary bytes as a creature update (types 0 to 3) with its report, over a player logic that holds
// creatures (with and without their meshes) and piles: the first byte picks the type (bits 0-1) and the
// start-up stage (bit 2: stage 0 or 2), the rest is the body after the type byte. The world is set up
// again before every input from the test server's builders; after the input one frame gives a waiting
// creature its mesh.

#include "net/PlayerLogic.h"
#include "tests/fuzz/net/FuzzPlayerLogic.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Four creatures (two of them given their looks and meshes) and three piles.
void setUpWorld(PlayerLogic& logic) {
    testserver::WorldUpdate world;
    world.type = 1;
    for (int32_t id = 11; id <= 14; ++id) {
        testserver::CreatureRecord creature;
        creature.id = id;
        creature.motion = testserver::CreatureRecord::Motion::kStill;
        world.creatures.push_back(creature);
    }
    world.piles = {{21, 1, 10.0f, 0.0f, 10.0f}, {22, 2, 20.0f, 0.0f, 20.0f}};
    world.markedPiles = {{{23, 3, 30.0f, 0.0f, 30.0f}, 1}};
    std::vector<testserver::Bytes> looks;
    for (int32_t id : {11, 12}) {
        character::ModelAppearance appearance;
        appearance.modelId = id;
        appearance.type = static_cast<int8_t>(id == 11 ? 3 : 20);
        looks.push_back(character::appearance(appearance));
    }
    const testserver::Bytes message =
        testserver::worldUpdateMessage(world, testserver::extendedReport(1, looks));
    logic.Dispatch(message.data(), static_cast<int>(message.size()));
    logic.StepNewAppear();
    logic.StepNewAppear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PlayerLogic* logic = makeFuzzPlayerLogic(false);
    if (size == 0) {
        return 0;
    }
    g_iStartInforamtionsStatus = 0;
    setUpWorld(*logic);
    g_iStartInforamtionsStatus = (data[0] & 4) != 0 ? 2 : 0;
    // Exactly the message (four unread bytes, the type, the body), so that a read past its end is caught.
    const size_t length = size + 4;
    auto message = std::make_unique<uint8_t[]>(length);
    std::memset(message.get(), 0, 4);
    message[4] = data[0] & 3;
    std::memcpy(message.get() + 5, data + 1, size - 1);
    logic->Dispatch(message.get(), static_cast<int>(length));
    logic->StepNewAppear();
    return 0;
}
