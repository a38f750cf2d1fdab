/*
 * Runs the per-frame pass of the user interface and owns the windows and modules behind it. DoUI
 * captures the device states and applies the UI ones, steps the screen state machine, gathers the
 * visible windows, renders them deepest first and then puts the captured states back. Two state
 * blocks cover the same list of states: one is refilled in each pass, the other keeps the UI
 * values. They belong to the device, so a token of 0 means there is none and the pass goes on
 * without it. Window searches walk the window tree and not the draw list.
 */
#include "ui/UI.h"

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinCursor.h"
#include "sound/BackgroundMusic.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/UIHooks.h"

#include <cstring>

CUI* g_pUI = nullptr;
CinWnd* g_pCaptureWnd = nullptr;
CinWnd* g_pMousePointerWnd = nullptr;
bool g_bCursorLock = false;
bool g_bWorldHover = false;
int32_t g_iAutoRun = 0;
bool g_bShopOrTavernOpen = false;

namespace {

// The four frames of the animated cursor in g_hCursors.
constexpr int kFirstAnimatedCursor = 7;
constexpr int kAnimatedCursorFrames = 4;

// Must run between BeginStateBlock and EndStateBlock, where Direct3D records the calls instead of
// carrying them out. The list also decides what the saved block captures: a state changed while
// drawing windows but absent here is not put back after the pass.
void recordStates(IDirect3DDevice8* d) {
    d->LightEnable(0, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // With no depth writes and a comparison that always passes, windows cover each other purely by
    // drawing order, which is why the draw list is sorted.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ZVISIBLE, TRUE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INVERT);
    d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d->SetRenderState(D3DRS_ZBIAS, 0);
    d->SetRenderState(D3DRS_STENCILREF, 1);
    d->SetRenderState(D3DRS_STENCILMASK, 1);
    d->SetRenderState(D3DRS_STENCILWRITEMASK, 1);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2);
    d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // The texture's alpha is multiplied by the device's texture factor. The factor itself is not
    // in this list, so the value current at drawing time counts.
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    // A disabled colour operation ends the texture stages here, so a second texture left from
    // other drawing has no effect.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void logIfFailed(HRESULT result) {
    if (FAILED(result)) {
        logDebug("CUI::DoUI%s\n", DXGetErrorString8(result));
    }
}

// A window the UI pass draws: visible and, a slide window, shown.
bool drawn(const CinWnd* window) {
    if (!window->IsVisible()) {
        return false;
    }
    // The type is tested before the cast, so only a slide window is read as one.
    return window->GetType() != kWndSlide || static_cast<const CSlideWindow*>(window)->IsShown();
}

// Some of the window lies on the screen.
bool onScreen(const CinWnd* window, float width, float height) {
    FRect rect{};
    window->GetScreenRect(rect);
    // The comparisons are strict: a window that merely touches an edge, such as one whose right
    // side is at 0, is off the screen.
    return rect.right > 0.0f && rect.bottom > 0.0f && rect.left < width && rect.top < height;
}

// The icons a drawn list view shows: the cells of its current page. Its pages hold them, not its
// children, and it draws them itself (they stay hidden as windows).
CinWnd* findShownIcon(const CListView* list, const char* name, int* n) {
    const CItemGrid* page = list->GetPage(list->GetCurrentPage());
    // A list without a current page ends the loop at once.
    for (int cell = 0; page && cell < page->GetCellCount(); ++cell) {
        CItemIcon* icon = page->GetCell(cell);
        // The countdown stands last so that only an icon passing the other tests uses it up. With
        // *n at 2 the first match lowers it to 1 and the second reaches 0 and is returned.
        if (icon && std::strcmp(icon->GetName(), name) == 0 &&
            onScreen(icon, displayWidth(), displayHeight()) && --*n == 0) {
            return icon;
        }
    }
    return nullptr;
}

// The n-th window of the name in the subtree that is drawn on the screen (counting down *n); null when
// the subtree has fewer.
CinWnd* findShown(CinWnd* window, const char* name, int* n) {
    // A window that is not drawn hides its whole subtree, so its children are not counted.
    if (!drawn(window)) {
        return nullptr;
    }
    if (std::strcmp(window->GetName(), name) == 0 && onScreen(window, displayWidth(), displayHeight()) &&
        --*n == 0) {
        return window;
    }
    for (int i = 0; i < window->GetChildCount(); ++i) {
        CinWnd* child = window->GetChild(i);
        // The children share the caller's counter, so matches found in one branch still count when
        // the search moves on to the next.
        if (CinWnd* found = child ? findShown(child, name, n) : nullptr) {
            return found;
        }
    }
    if (window->GetType() == kWndListView) {
        return findShownIcon(static_cast<const CListView*>(window), name, n);
    }
    return nullptr;
}

} // namespace

CUI::CUI(IDirect3DDevice8* device, TextureManager* textureManager)
    : m_pDevice(device), m_pTextureManager(textureManager) {
    m_DrawList.Reserve(16);
    D3DVIEWPORT8 viewport{};
    // Without a device, or when the call fails, the viewport size stays 0 x 0.
    if (m_pDevice && SUCCEEDED(m_pDevice->GetViewport(&viewport))) {
        m_fViewportWidth = static_cast<float>(viewport.Width);
        m_fViewportHeight = static_cast<float>(viewport.Height);
    }
    g_pMousePointerWnd = nullptr;
    RecordStateBlocks();
}

CUI::~CUI() {
    // Done first, so that g_pWindowInput does not lead to a half-destroyed object. The check
    // leaves another receiver in place.
    if (g_pWindowInput == this) {
        g_pWindowInput = nullptr;
    }
    // Needs m_pDevice, which is cleared only at the end.
    ReleaseStateBlocks();
    m_pTextureManager = nullptr;
    m_pFocusWnd = nullptr;
    g_pCaptureWnd = nullptr;
    // The medic module keeps its root out of the window list and deletes it itself.
    for (UIModuleKind kind : {UIModuleKind::Computer,
                              UIModuleKind::Medic,
                              UIModuleKind::Shop,
                              UIModuleKind::Dings,
                              UIModuleKind::Inventory,
                              UIModuleKind::SkillsLists,
                              UIModuleKind::MainPanel,
                              UIModuleKind::TopBar,
                              UIModuleKind::Options,
                              UIModuleKind::Login,
                              UIModuleKind::Chat,
                              UIModuleKind::Tavern,
                              UIModuleKind::Trade,
                              UIModuleKind::Arena,
                              UIModuleKind::Equipment,
                              UIModuleKind::StatsBase,
                              UIModuleKind::StatsProtection,
                              UIModuleKind::StatsSwitch,
                              UIModuleKind::Missions,
                              UIModuleKind::Party}) {
        // The slots are plain pointers with no other clean-up at destruction, so a new module kind
        // must be added to this list too. Empty slots are harmless, as deleting null does nothing.
        DeleteModule(kind);
    }
    delete g_pMousePointerWnd;
    g_pMousePointerWnd = nullptr;
    for (int i = m_Windows.Count() - 1; i >= 0; --i) {
        delete m_Windows[i];
    }
    m_Windows.Free();
    m_pDevice = nullptr;
}

void CUI::DeleteModule(UIModuleKind kind) {
    // There is no range check here: Count would index past the array, so SetModule turns it away
    // before calling.
    CUIModule*& slot = m_pModules[static_cast<int>(kind)];
    delete slot;
    slot = nullptr;
}

void CUI::SetModule(UIModuleKind kind, CUIModule* module) {
    if (kind == UIModuleKind::Count) {
        return;
    }
    // Setting the module already in the slot must not delete it. Passing null deletes the old
    // module and empties the slot.
    if (GetModule(kind) != module) {
        DeleteModule(kind);
    }
    m_pModules[static_cast<int>(kind)] = module;
}

CUIModule* CUI::GetModule(UIModuleKind kind) const {
    return kind == UIModuleKind::Count ? nullptr : m_pModules[static_cast<int>(kind)];
}

void CUI::AddWindow(CinWnd* window) {
    m_Windows.Append(window);
}

CinWnd* CUI::FindShownWindow(const char* name, int n) const {
    if (!name || n < 1) {
        return nullptr;
    }
    for (CinWnd* window : m_Windows) {
        // The same n is counted down across the top-level windows, so the third match may lie
        // under a later window than the first.
        if (CinWnd* found = findShown(window, name, &n)) {
            return found;
        }
    }
    return nullptr;
}

bool CUI::IsWindowShown(const CinWnd* window) const {
    if (!window || !onScreen(window, displayWidth(), displayHeight())) {
        return false;
    }
    // Climbs from the window to its root, as one hidden ancestor is enough to keep it from being
    // drawn.
    for (const CinWnd* shown = window; shown; shown = shown->GetParent()) {
        if (!drawn(shown)) {
            return false;
        }
    }
    return true;
}

void CUI::RemoveWindow(CinWnd* window) {
    m_Windows.Remove(window);
}

DWORD CUI::RecordStateBlock() {
    DWORD token = 0;
    m_pDevice->BeginStateBlock();
    recordStates(m_pDevice);
    // On failure the result is 0, which the other methods read as no block.
    if (FAILED(m_pDevice->EndStateBlock(&token))) {
        return 0;
    }
    return token;
}

void CUI::RecordStateBlocks() {
    if (!m_pDevice) {
        return;
    }
    // The old tokens would be overwritten below and their blocks could no longer be deleted.
    ReleaseStateBlocks();
    // Both blocks start out the same. Capturing later replaces the values in the first with the
    // device's own, while the second keeps the UI values.
    m_dwSavedStateBlock = RecordStateBlock();
    m_dwUIStateBlock = RecordStateBlock();
    m_bNoBlocksLogged = false;
}

void CUI::ReleaseStateBlocks() {
    for (DWORD* token : {&m_dwSavedStateBlock, &m_dwUIStateBlock}) {
        // Without a device nothing can be deleted, but the tokens are still zeroed so that no
        // later call uses them.
        if (*token && m_pDevice) {
            m_pDevice->DeleteStateBlock(*token);
        }
        *token = 0;
    }
}

HRESULT CUI::ApplyUIStateBlock() {
    if (!m_pDevice || !m_dwUIStateBlock) {
        return D3D_OK;
    }
    return m_pDevice->ApplyStateBlock(m_dwUIStateBlock);
}

// A block released with the device and not yet recorded again is neither captured nor applied: the
// pass draws with the states as they are and says so once.
bool CUI::CaptureAndApply() {
    if (!m_dwSavedStateBlock || !m_dwUIStateBlock) {
        if (!m_bNoBlocksLogged) {
            logDebug("CUI::DoUI: no state blocks, drawing with the current states\n");
            m_bNoBlocksLogged = true;
        }
        return false;
    }
    // The capture must come before the apply; the other way round, the saved block would take in
    // the UI states and restoring it would change nothing.
    logIfFailed(m_pDevice->CaptureStateBlock(m_dwSavedStateBlock));
    logIfFailed(m_pDevice->ApplyStateBlock(m_dwUIStateBlock));
    return true;
}

void CUI::RestoreSavedState() {
    if (m_dwSavedStateBlock) {
        logIfFailed(m_pDevice->ApplyStateBlock(m_dwSavedStateBlock));
    }
}

int CUI::DoUI() {
    if (m_pDevice) {
        CaptureAndApply();
    }
    // The state machine runs before the list is built, so windows it shows or hides are right in
    // the same frame.
    UpdateState();
    BuildDrawList();
    DrawWindows();
    // The hook is optional. It receives the flag's address, so it can end the transition itself.
    if (uiHooks().updateSelectionColorFade) {
        uiHooks().updateSelectionColorFade(&m_bAttackFade);
    }
    if (m_pDevice) {
        RestoreSavedState();
    }
    AnimateCursor();
    if (g_pWorldMapHud) {
        g_pWorldMapHud->Update();
    }
    // Battle music while the own player is hit, kept alive for the fade time.
    if (g_pBgMusic && g_bCombatThisFrame) {
        g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, kDefaultMusicFade);
    }
    return m_iDoUIResult;
}

// While one of the four frames of the animated cursor is current, a new frame every 32 ms.
void CUI::AnimateCursor() {
    if (g_bCursorLock || !g_hCursor) {
        return;
    }
    for (int frame = 0; frame < kAnimatedCursorFrames; ++frame) {
        // A cursor that is not one of the animated frames is left as it is.
        if (g_hCursor == g_hCursors[kFirstAnimatedCursor + frame]) {
            // The shift makes steps of 32 ms and the mask repeats them every 128 ms: at 100 ms the
            // step is 3, so slot 10 is chosen. The mask is tied to four frames and must change
            // together with kAnimatedCursorFrames.
            g_hCursor = g_hCursors[kFirstAnimatedCursor + ((timeGetTime() >> 5) & 3)];
            SetCursor(g_hCursor);
            return;
        }
    }
}

void CUI::BuildDrawList() {
    // The windows add themselves to what is there, so last frame's entries have to go first.
    m_DrawList.Clear();
    for (CinWnd* window : m_Windows) {
        window->CollectVisible(&m_DrawList);
    }
    if (m_DrawList.Count() > 0) {
        // The last index is inclusive, hence the count less one.
        sortWindowsByDepth(m_DrawList.Items(), 0, m_DrawList.Count() - 1);
    }
}

void CUI::DrawWindows() {
    if (m_pDevice) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // Resets a texture matrix left by earlier drawing, which could otherwise shift the
        // windows' texture coordinates. Transforms are not in the list of recordStates, so the UI
        // block does not do this.
        m_pDevice->SetTransform(D3DTS_TEXTURE0, &identity);
    }
    for (CinWnd* window : m_DrawList) {
        window->Render();
    }
}

void sortWindowsByDepth(CinWnd** items, int first, int last) {
    while (first < last) {
        // The depth is kept as a value because the swaps below may move the pivot window. For
        // depths 1, 5, 3 the pivot is 5 and the first partition gives 5, 1, 3; the next round, on
        // the last two, gives 5, 3, 1.
        const float pivot = items[first + (last - first) / 2]->GetDepth();
        int i = first;
        int j = last;
        while (i <= j) {
            // Strict comparisons make both scans stop at a depth equal to the pivot, which keeps
            // them from running out of the range.
            while (items[i]->GetDepth() > pivot) {
                ++i;
            }
            while (items[j]->GetDepth() < pivot) {
                --j;
            }
            // Also taken when i equals j: the swap then changes nothing, but both indexes must
            // move on for the loop to end.
            if (i <= j) {
                CinWnd* swapped = items[i];
                items[i] = items[j];
                items[j] = swapped;
                ++i;
                --j;
            }
        }
        if (first < j) {
            sortWindowsByDepth(items, first, j);
        }
        // The left part is sorted by recursion and the right part by going round the loop again,
        // which saves a second recursive call.
        first = i;
    }
}
