// Writes the demo's game data into a game directory: "logicinfo2.txt" and "data/profiles.dat".
// Usage: gamedatagen DIR

#include "tools/gamedata/DemoGameData.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    if (!writeDemoGameData(argv[1])) {
        return 1;
    }
    std::printf("wrote the game data to %s\n", argv[1]);
    return 0;
}
