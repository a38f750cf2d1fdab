// modelgen DIR: writes the generated model set (the weapons, humanoid, three wolves: meshes, skeletons,
// animations, side files and textures) and the creature projects (the demo's two races and three wolves)
// under DIR, archive entry names turned into sub-directories.

#include "tools/models/ModelGen.h"
#include "tools/models/ProjectGen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelgen DIR\n");
        return 2;
    }
    std::vector<GeneratedFile> files = makeModelSet();
    for (GeneratedFile& file : makeProjectSet()) {
        files.push_back(std::move(file));
    }
    if (!writeGeneratedFiles(argv[1], files)) {
        std::fprintf(stderr, "modelgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("modelgen: %zu files written into %s\n", files.size(), argv[1]);
    return 0;
}
