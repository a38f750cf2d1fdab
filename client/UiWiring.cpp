#include "client/UiWiring.h"

#include "client/Showcase.h"
#include "ui/UI.h"

namespace {

void createUserInterface(IDirect3DDevice8* device, TextureManager* textures) {
    g_pUI = new CUI(device, textures);
    setUiDrawMode(1);
}

void destroyUserInterface() {
    delete g_pUI;
    g_pUI = nullptr;
}

// The UI pass; while the showcase runs the frame stays in the world whatever the screens answer.
int doUI() {
    const int result = g_pUI ? g_pUI->DoUI() : 1;
    return showcaseEnabled() ? kShowcaseUIState : result;
}

void releaseUIStateBlocks() {
    if (g_pUI) {
        g_pUI->ReleaseStateBlocks();
    }
}

void recordUIStateBlocks() {
    if (g_pUI) {
        g_pUI->RecordStateBlocks();
    }
}

} // namespace

void wireUserInterfaceStartup(StartupHooks& hooks) {
    hooks.createUserInterface = createUserInterface;
    hooks.destroyUserInterface = destroyUserInterface;
}

void wireUserInterfaceFrame(FrameHooks& hooks) {
    hooks.doUI = doUI;
    hooks.releaseUIStateBlocks = releaseUIStateBlocks;
    hooks.recordUIStateBlocks = recordUIStateBlocks;
}
