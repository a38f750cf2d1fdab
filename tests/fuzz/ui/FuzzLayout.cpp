// Arbitrary bytes as a layout file: the words are read into records, the widgets built by the UI manager
// on the null back end (the game archive holds no textures, so every texture and collision picture is
// missing), written back with the exact writer and deleted. The reading must stay inside the bytes and
// end; nothing may leak.
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/FontCache.h"
#include "engine/MemFile.h"
#include "engine/TextureManager.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/LayoutRecord.h"
#include "ui/UI.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

CUI* layoutFuzzUI() {
    static CUI* ui = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("fuzz_ui_layout_" + std::to_string(getpid()) + ".dat"))
                .string();
        CArchiveFile writer;
        if (writer.Create(path.c_str(), 0)) {
            writer.Finish();
        }
        static CArchiveFile archive;
        archive.Open(path.c_str());
        std::filesystem::remove(path);
        g_pGameArchive = &archive;
        g_pTextureManager = new TextureManager;
        g_pFontCache = new CFontCache(sharedNullDevice());
        sharedNullDevice()->BeginScene();
        g_pUI = new CUI(sharedNullDevice(), g_pTextureManager);
        return g_pUI;
    }();
    return ui;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CUI* ui = layoutFuzzUI();
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    LayoutFile layout;
    if (!parseLayoutFile(file, "fuzz", layout)) {
        return 0;
    }
    WindowList windows;
    std::vector<CinWnd*> table;
    int type = -1;
    ui->BuildLayout(layout, "fuzz", &windows, &table, &type, nullptr);
    std::string text;
    std::string error;
    CUI::writeLayoutFile(&text, type, table.data(), static_cast<int>(table.size()), windows, &error);
    for (int i = windows.Count() - 1; i >= 0; --i) {
        delete windows[i];
    }
    return 0;
}
