// demogen DIRECTORY [--music-module PATH] [--no-mp3]: writes the demo game directory.

#include "tools/demogen/DemoGameDirectory.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    DemoOptions options;
    options.musicModule = VR_MUSIC_MODULE_PATH;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--music-module") == 0 && i + 1 < argc) {
            options.musicModule = argv[++i];
        } else if (std::strcmp(argv[i], "--no-mp3") == 0) {
            options.mp3 = false;
        } else if (argv[i][0] != '-' && options.directory.empty()) {
            options.directory = argv[i];
        } else {
            options.directory.clear();
            break;
        }
    }
    if (options.directory.empty()) {
        std::fprintf(stderr, "usage: demogen DIRECTORY [--music-module PATH] [--no-mp3]\n");
        return 2;
    }
    return DemoGameDirectory(options).write() ? 0 : 1;
}
