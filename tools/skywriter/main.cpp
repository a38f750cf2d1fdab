// skymeshgen FILE: writes the sky dome's triangle mesh.

#include "tools/skywriter/SkyWriter.h"
#include "world/TriMesh.h"

#include <cstdio>

// Exit status 2 means a wrong argument count and 1 a failed save, so a calling script can tell the
// two apart.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skymeshgen FILE\n");
        return 2;
    }
    TriMesh mesh;
    buildSkyMesh(mesh);
    if (!mesh.Save(argv[1])) {
        std::fprintf(stderr, "skymeshgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
