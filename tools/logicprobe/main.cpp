// The game model loaded headless on a game directory: the creature types, then an optional script
// that places creatures, steps frames and prints them (ProbeScript.h). Chat lines and sends go to
// standard output. Usage: logicprobe DIR [SCRIPT]

#include "logic/LogicServices.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeScript.h"
#include "tools/logicprobe/ProbeTrade.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

OfflineWorld* g_pWorld = nullptr;

void printChat(const char* text, int style, int value) {
    std::printf("chat [style %d value %d] %s", style, value, text);
}

Model* findCreature(int32_t id) {
    return g_pWorld != nullptr ? g_pWorld->Find(id) : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DIR [SCRIPT]\n", argv[0]);
        return 2;
    }
    FILE* script = nullptr;
    if (argc == 3 && (script = std::fopen(argv[2], "r")) == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    LogicServices services;
    services.chatOutput = printChat;
    services.findCreatureById = findCreature;
    services.createKnownCharacters = createProbeKnownCharacters;
    setLogicServices(services);
    const demo::Place start = demo::kStartPosition;
    auto world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(start.x, start.y, start.z));
    g_pWorld = world.get();
    g_pPlayer = world->Local();
    world->PrintSendsTo(stdout);
    printCreatureTypes(*world, stdout);
    int failed = 0;
    if (script != nullptr) {
        failed = ProbeScript(*world, stdout).Run(script);
        std::fclose(script);
    }
    g_pWorld = nullptr;
    world.reset();
    return failed == 0 ? 0 : 1;
}
