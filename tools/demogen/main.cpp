// demogen DIRECTORY [--music-module PATH] [--no-mp3]: writes the demo game directory.
// demogen --pictures: prints the interface pictures of data/ui/*.uipictures with their state rectangles
// and the collision colours of their collision pictures, for the layout sources.

#include "tools/demogen/DemoGameDirectory.h"
#include "tools/demogen/UiPictures.h"

#include <cstdio>
#include <cstring>

namespace {

int printPictures() {
    for (const UiPictureSource& source : uiPictureSources()) {
        UiPictureSet set;
        std::string error;
        if (!drawUiPictures(source.text, &set, &error, UiStateMarkers::Omitted)) {
            std::fprintf(stderr, "demogen: %s.uipictures: %s\n", source.name, error.c_str());
            return 1;
        }
        std::printf("# %s.uipictures\n%s", source.name, describeUiPictures(set).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--pictures") == 0) {
        return printPictures();
    }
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
        std::fprintf(stderr,
                     "usage: demogen DIRECTORY [--music-module PATH] [--no-mp3] | demogen --pictures\n");
        return 2;
    }
    return DemoGameDirectory(options).write() ? 0 : 1;
}
