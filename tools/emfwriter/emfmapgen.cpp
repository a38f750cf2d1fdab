// Writes a generated terrain map: base.gm, base.gt and base.gl beside the given base path.
// Usage: emfmapgen BASE_PATH [COLUMNS ROWS [QUADS]]

#include "tools/emfwriter/EMFWriter.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s BASE_PATH [COLUMNS ROWS [QUADS]]\n", argv[0]);
        return 2;
    }
    int columns = argc >= 4 ? std::atoi(argv[2]) : 8;
    int rows = argc >= 4 ? std::atoi(argv[3]) : 8;
    int quads = argc == 5 ? std::atoi(argv[4]) : 10;
    if (columns <= 0 || rows <= 0 || columns * rows > 65536 || quads <= 0 || quads > 90) {
        std::fprintf(stderr, "columns and rows must be positive (at most 65536 segments), quads 1 to 90\n");
        return 2;
    }
    if (!emfWriteMap(argv[1], emfGenerateMap(columns, rows, quads))) {
        return 1;
    }
    std::printf("wrote %d x %d segments to %s\n", columns, rows, argv[1]);
    return 0;
}
