// Arbitrary bytes as the menu file "ui\medic.uim" of the game archive: the menu tree reads them, every
// line is clicked twice (selecting, then opening or closing), the tree scrolls both ways and is drawn
// on the null back end. The reader must stay inside the file and end; the tree must stay consistent.
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/FontCache.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/MenuTree.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

const std::string& archivePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz_ui_menu_" + std::to_string(getpid()) + ".dat"))
            .string();
    return path;
}

// The scratch archive goes when the input is done with, so that no run leaves one behind.
struct ArchiveRemoval {
    ~ArchiveRemoval() {
        std::error_code ignored;
        std::filesystem::remove(archivePath(), ignored);
    }
};

void setUp() {
    static bool done = [] {
        g_pFontCache = new CFontCache(sharedNullDevice());
        sharedNullDevice()->BeginScene();
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    const ArchiveRemoval removal;
    CArchiveFile writer;
    if (!writer.Create(archivePath().c_str(), 0)) {
        return 0;
    }
    writer.Append("ui\\medic.uim", data, static_cast<int>(size));
    writer.Finish();
    CArchiveFile archive;
    if (!archive.Open(archivePath().c_str())) {
        return 0;
    }
    g_pGameArchive = &archive;
    {
        CMenuTree tree("ui\\medic.uim", "tree", 0, 0, 200, 120, sharedNullDevice(), nullptr, nullptr);
        for (int y = 0; y < 240; y += 5) {
            const FPoint point{20.0f, static_cast<float>(y % 120)};
            tree.OnLButtonDown(point);
            tree.OnLButtonDown(point);
            tree.ScrollDown(y % 7 - 3);
            tree.ScrollUp(y % 5 - 2);
        }
        tree.OnRButtonDown(FPoint{10, 10});
        tree.OnMouseMove(FPoint{10, 90});
        tree.Render();
        tree.OnMouseMove(FPoint{10, 0});
        tree.Render();
    }
    g_pGameArchive = nullptr;
    return 0;
}
