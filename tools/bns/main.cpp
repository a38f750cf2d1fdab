// bnswrite: writes the sample bns files (a 3-bone chain with a 30-frame animation, a branching tree
// and a 40-bone chain) into a folder, for fixtures, fuzz seeds and the demo data.

#include "tools/bns/BnsWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bnswrite <output folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = saveBnsFile(makeBnsChain(3, 30, 5), (folder + "chain.bns").c_str()) &&
                    saveBnsFile(makeBnsTree(), (folder + "tree.bns").c_str()) &&
                    saveBnsFile(makeBnsChain(40, 60, 4), (folder + "creature40.bns").c_str());
    if (!ok) {
        std::fprintf(stderr, "bnswrite: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
