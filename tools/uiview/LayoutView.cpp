/*
 * Gets one layout onto the screen in two steps. prepare() notes the name, publishes the optional
 * archive through g_pGameArchive and, for a source file, keeps the compiled bytes in m_Compiled.
 * open() then parses those bytes, or has the UI manager read the layout by name, and adds the
 * resulting windows to it. It relies on the name and the source flag that prepare() left, so
 * prepare() has to succeed first.
 */
#include "tools/uiview/LayoutView.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/MemFile.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/LayoutRecord.h"
#include "ui/UI.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

LayoutView::LayoutView() = default;

LayoutView::~LayoutView() {
    // The global only borrows the archive this object owns, so it is cleared before the archive is
    // freed, and left alone if it points to another one by now.
    if (g_pGameArchive == m_pArchive.get()) {
        g_pGameArchive = nullptr;
    }
}

bool LayoutView::prepare(const std::string& layout, const std::string& archivePath) {
    m_Layout = layout;
    if (!archivePath.empty()) {
        m_pArchive = std::make_unique<CArchiveFile>();
        if (m_pArchive->Open(archivePath.c_str()) < 0) {
            std::fprintf(stderr, "uiview: cannot open the archive %s\n", archivePath.c_str());
            return false;
        }
        g_pGameArchive = m_pArchive.get();
    }
    // The name must be longer than the nine-character suffix: "a.uilayout" counts as a source, a
    // bare ".uilayout" as an archive entry. The comparison is case-sensitive.
    m_bSource = layout.size() > 9 && layout.compare(layout.size() - 9, 9, ".uilayout") == 0;
    if (!m_bSource) {
        return true;
    }
    std::ifstream in(layout, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Copying through the buffer does not touch this stream's state, so the test catches a failed
    // open, while an empty file goes on to the compiler.
    if (!in) {
        std::fprintf(stderr, "uiview: cannot read %s\n", layout.c_str());
        return false;
    }
    uilayout::LayoutWorkbench bench;
    std::string error;
    if (!bench.Ready() || !bench.Compile(text.str(), &m_Compiled, &error)) {
        std::fprintf(stderr, "uiview: %s: %s\n", layout.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool LayoutView::open(CUI& ui) {
    WindowList windows;
    std::vector<CinWnd*> table;
    int type = -1;
    if (m_bSource) {
        std::vector<uint8_t> bytes(m_Compiled.begin(), m_Compiled.end());
        CMemFile file;
        file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
        LayoutFile layout;
        if (!parseLayoutFile(file, m_Layout.c_str(), layout)) {
            return false;
        }
        ui.BuildLayout(layout, m_Layout.c_str(), &windows, &table, &type, nullptr);
    } else if (!ui.ReadLayoutFile(m_Layout.c_str(), &windows, &table, &type, nullptr)) {
        std::fprintf(stderr, "uiview: the game archive has no layout %s\n", m_Layout.c_str());
        return false;
    }
    for (CinWnd* window : windows) {
        ui.AddWindow(window);
    }
    std::printf("uiview: %s: component type %d, %d top-level windows\n", m_Layout.c_str(), type,
                windows.Count());
    return true;
}
