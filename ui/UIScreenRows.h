#pragma once
// The screen modules CUI::LoadScreens creates, as rows that the screens layer registers: per module its
// layout file, kind, the slots its Bind reads, a factory and the steps that follow its loading; and the
// steps of the loading sequence around "config.ini" and after it. A row without a factory is a module
// not built yet: the loading skips it with one debug-log line.

#include "ui/UI.h"

#include <vector>

struct UIScreenRow {
    // The layout file in the game archive; null for a module without one.
    const char* file = nullptr;
    UIModuleKind kind = UIModuleKind::Count;
    // The component slots the module's Bind reads (its table has at least these).
    int slots = 0;
    CUIModule* (*create)() = nullptr;
    // The module's root window is taken out of the UI manager's list after loading.
    bool rootLeavesList = false;
    // The steps after loading (the module is in its UI manager slot already).
    void (*then)(CUI& ui, CUIModule* module) = nullptr;
};

struct UIScreenRows {
    std::vector<UIScreenRow> rows;
    // Step 5: before and after readConfigIni; step 6: the world-map display.
    void (*beforeConfig)(CUI& ui) = nullptr;
    void (*afterConfig)(CUI& ui) = nullptr;
    void (*createWorldMapHud)(CUI& ui) = nullptr;
};

void setUIScreenRows(UIScreenRows rows);
const UIScreenRows& uiScreenRows();
