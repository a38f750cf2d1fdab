// uilayout: the user-interface file tool.
//
//   uilayout uim OUTLINE OUT            a menu file from an indented outline (two blanks a level, the
//                                       text, then the item's value)
//   uilayout compile SOURCE OUT.ui      a layout file from its source form
//   uilayout decompile FILE.ui OUT      the source form of a layout file
//   uilayout check FILE.ui [--archive ARCHIVE]
//                                       reads a layout file as the client does and reports; with the
//                                       game archive also its pictures (sizes, collision pictures) and
//                                       warns of depth order and translucent untextured windows
//   uilayout check ARCHIVE ENTRY        the same for an entry of a game archive ("ui\chat.ui")

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "tools/uilayout/MenuWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: uilayout uim OUTLINE OUT\n"
                         "       uilayout compile SOURCE OUT.ui\n"
                         "       uilayout decompile FILE.ui OUT\n"
                         "       uilayout check FILE.ui [--archive ARCHIVE] | check ARCHIVE ENTRY\n");
    return 2;
}

bool readText(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "uilayout: cannot read %s\n", path);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

bool writeText(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "uilayout: cannot write %s\n", path);
        return false;
    }
    std::printf("wrote %s (%zu bytes)\n", path, text.size());
    return true;
}

int writeUim(const char* outlinePath, const char* outPath) {
    std::string text;
    if (!readText(outlinePath, &text)) {
        return 1;
    }
    std::vector<uilayout::MenuItem> items;
    std::string error;
    if (!uilayout::parseMenuOutline(text, items, error)) {
        std::fprintf(stderr, "uilayout: %s: %s\n", outlinePath, error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = uilayout::writeMenuFile(items);
    return writeText(outPath, std::string(bytes.begin(), bytes.end())) ? 0 : 1;
}

// Compile and decompile: one text in, one out.
int translate(const char* command, const char* inPath, const char* outPath) {
    std::string in;
    if (!readText(inPath, &in)) {
        return 1;
    }
    uilayout::LayoutWorkbench bench;
    if (!bench.Ready()) {
        std::fprintf(stderr, "uilayout: no device\n");
        return 1;
    }
    std::string out;
    std::string error;
    std::string warning;
    const bool done = std::strcmp(command, "compile") == 0 ? bench.Compile(in, &out, &error)
                                                           : bench.Decompile(in, &out, &error, &warning);
    if (!done) {
        std::fprintf(stderr, "uilayout: %s: %s\n", inPath, error.c_str());
        return 1;
    }
    if (!warning.empty()) {
        std::fprintf(stderr, "uilayout: %s: warning: %s", inPath, warning.c_str());
        std::fflush(stderr);
    }
    return writeText(outPath, out) ? 0 : 1;
}

bool readArchiveEntry(CArchiveFile& archive, const char* entry, std::string* text) {
    CMemFile file;
    if (!archive.LoadMemFile(file, entry)) {
        std::fprintf(stderr, "uilayout: the archive has no entry %s\n", entry);
        return false;
    }
    text->assign(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
    return true;
}

// check FILE, check FILE --archive ARCHIVE, or check ARCHIVE ENTRY.
int check(int argc, char** argv) {
    const bool withOption = argc == 5 && std::strcmp(argv[3], "--archive") == 0;
    const bool entry = argc == 4;
    if (argc == 5 && !withOption) {
        return usage();
    }
    CArchiveFile archive;
    const char* archivePath = withOption ? argv[4] : entry ? argv[2] : nullptr;
    if (archivePath && archive.Open(archivePath) < 0) {
        std::fprintf(stderr, "uilayout: cannot open %s\n", archivePath);
        return 1;
    }
    std::string layout;
    const char* name = entry ? argv[3] : argv[2];
    if (!(entry ? readArchiveEntry(archive, argv[3], &layout) : readText(argv[2], &layout))) {
        return 1;
    }
    uilayout::LayoutWorkbench bench;
    if (!bench.Ready()) {
        std::fprintf(stderr, "uilayout: no device\n");
        return 1;
    }
    const uilayout::LayoutReport report = bench.Check(layout, name, archivePath ? &archive : nullptr);
    if (!report.warnings.empty()) {
        std::printf("%s: warning: %s", name, report.warnings.c_str());
    }
    if (report.read) {
        std::printf("%s: component type %d, %d windows take part in the translation\n", name,
                    report.componentType, report.windows);
    }
    if (!report.problems.empty()) {
        std::printf("%s: %s", name, report.problems.c_str());
        return 1;
    }
    std::printf("%s: good\n", name);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "uim") == 0) {
        return writeUim(argv[2], argv[3]);
    }
    if (argc == 4 && (std::strcmp(argv[1], "compile") == 0 || std::strcmp(argv[1], "decompile") == 0)) {
        return translate(argv[1], argv[2], argv[3]);
    }
    if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "check") == 0) {
        return check(argc, argv);
    }
    return usage();
}
