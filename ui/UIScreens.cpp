// The start-up's loading of the interface: every screen module in the rows' order, the mouse-pointer
// layout, the settings of "config.ini" and the world-map display.

#include "engine/D3DWrapper.h"
#include "engine/Log.h"
#include "ui/ConfigIni.h"
#include "ui/Cursor.h"
#include "ui/UI.h"
#include "ui/UIModule.h"
#include "ui/UIScreenRows.h"

#include <algorithm>

namespace {

UIScreenRows g_UIScreenRows;

// The resolution option offers at most five modes.
constexpr int kMostResolutions = 5;

} // namespace

void setUIScreenRows(UIScreenRows rows) {
    g_UIScreenRows = std::move(rows);
}

const UIScreenRows& uiScreenRows() {
    return g_UIScreenRows;
}

void CUI::LoadScreens() {
    GfxOption& resolution = g_aGfxOptions[GFX_OPTION_RESOLUTION];
    resolution.lower = 0;
    resolution.upper = std::min(g_D3DWrapper.m_nModes, kMostResolutions) - 1;
    const UIScreenRows& rows = g_UIScreenRows;
    for (const UIScreenRow& row : rows.rows) {
        LoadScreenRow(row);
    }
    LoadMousePointer();
    m_iDoUIResult = 1;
    m_bKeyCapture = false;
    m_bTabSwitchPending = false;
    if (rows.beforeConfig) {
        rows.beforeConfig(*this);
    }
    readConfigIni();
    if (rows.afterConfig) {
        rows.afterConfig(*this);
    }
    if (rows.createWorldMapHud) {
        rows.createWorldMapHud(*this);
    }
}

void CUI::LoadScreenRow(const UIScreenRow& row) {
    if (!row.create) {
        logDebug("Screen module %d (%s) is not built yet: skipped\n", static_cast<int>(row.kind),
                 row.file ? row.file : "no layout file");
        return;
    }
    CUIModule* module = row.create();
    SetModule(row.kind, module);
    if (row.file) {
        const int before = GetWindowCount();
        LoadModuleLayout(module, row.file, row.slots);
        // The module keeps its root itself: the UI manager's list lets it go again.
        if (row.rootLeavesList && GetWindowCount() > before) {
            RemoveWindow(GetWindow(before));
        }
    }
    if (row.then) {
        row.then(*this, module);
    }
}

// Only a cursor ending "ui\mouseptr.ui" becomes the mouse-pointer window; without one a default cursor
// takes its place (a missing file would otherwise have given the last screen's root).
void CUI::LoadMousePointer() {
    WindowList windows;
    std::vector<CinWnd*> table;
    int type = -1;
    const bool read = ReadLayoutFile("ui\\mouseptr.ui", &windows, &table, &type, nullptr);
    CinWnd* last = windows.Count() > 0 ? windows[windows.Count() - 1] : nullptr;
    const bool cursor = read && last && last->GetType() == kWndCursor;
    for (int i = 0; i < windows.Count() - (cursor ? 1 : 0); ++i) {
        AddWindow(windows[i]);
    }
    delete g_pMousePointerWnd;
    if (cursor) {
        g_pMousePointerWnd = last;
        return;
    }
    logDebug("ui\\mouseptr.ui ends with no cursor window: a default mouse-pointer window is used\n");
    g_pMousePointerWnd = new CCursor("MousePointer", 0.0f, 0.0f, 1.0f, 1.0f, nullptr, nullptr);
    g_pMousePointerWnd->SetDevice(m_pDevice);
}
