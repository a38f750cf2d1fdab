// uilayout uim OUTLINE OUT: writes the menu file OUT (".uim") from the indented text outline OUTLINE
// (one item a line: two blanks of indent per level, the text, then the item's value).

#include "tools/uilayout/MenuWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: uilayout uim OUTLINE OUT\n");
    return 2;
}

int writeUim(const char* outlinePath, const char* outPath) {
    std::ifstream in(outlinePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "uilayout: cannot read %s\n", outlinePath);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<uilayout::MenuItem> items;
    std::string error;
    if (!uilayout::parseMenuOutline(text.str(), items, error)) {
        std::fprintf(stderr, "uilayout: %s: %s\n", outlinePath, error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = uilayout::writeMenuFile(items);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "uilayout: cannot write %s\n", outPath);
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", outPath, bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "uim") == 0) {
        return writeUim(argv[2], argv[3]);
    }
    return usage();
}
