// modelgen DIR: writes the generated model set (sword, humanoid, three wolves: meshes, skeletons,
// animations, side files and textures) under DIR, archive entry names turned into sub-directories.

#include "tools/models/ModelGen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelgen DIR\n");
        return 2;
    }
    const std::vector<GeneratedFile> files = makeModelSet();
    if (!writeGeneratedFiles(argv[1], files)) {
        std::fprintf(stderr, "modelgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("modelgen: %zu files written into %s\n", files.size(), argv[1]);
    return 0;
}
