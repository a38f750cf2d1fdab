/*
 * Turns mouse events into a pick of the creature or pile under the pointer, and the pick into a
 * cursor picture, a view or a pending step. SetAction arms a step, the next button release marks
 * it released, and a later ClickWorld writes it to g_iPendingAction; it stays armed until
 * ResetAction, a right press or Reset. PickWorld does the hovering, and FollowHover repeats it for
 * a still pointer. Hover and click share g_bPileOpenedByClick, which keeps a clicked pile's view
 * from being replaced. The rest is a table of textures and values for the cursor's states.
 */
#include "ui/Cursor.h"

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "engine/TextureManager.h"
#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinCursor.h"
#include "sound/BackgroundMusic.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

#include <cstdio>

HCURSOR g_hTargetCursor = nullptr;
HCURSOR g_hArmedCursor = nullptr;
// Here this pointer and g_pHoveredPile are only compared with null, never followed, and they do
// not keep a creature or a pile alive.
Model* g_pHoveredCreature = nullptr;
ItemHolder* g_pHoveredPile = nullptr;
bool g_bPileOpenedByClick = false;

namespace {

constexpr D3DCOLOR kSelectedMarkerColour = 0xFF00FF00;
// Also the value m_iCategory starts with, so the category means something only while a step is
// armed; ClickWorld tests it after its armed check.
constexpr int kCombatCategory = 0;

void showCursor(HCURSOR cursor) {
    if (!g_bCursorLock) {
        SetCursor(cursor);
    }
}

bool inGame() {
    return g_pUI && g_pUI->m_iState == kStateGame;
}

bool gameUiOn() {
    return g_pUI && g_pUI->m_bGameUiOn;
}

CComputerModuleBase* computer() {
    return g_pUI ? g_pUI->GetComputerModule() : nullptr;
}

// What lies under the point: a creature or a pile (or neither).
struct Picked {
    Model* creature = nullptr;
    ItemHolder* pile = nullptr;
    bool Any() const { return creature || pile; }
};

Picked pick(const FPoint& point) {
    Picked picked;
    // A hook that reports a miss may still have written to the pointers, so both are reset.
    // Without a hook nothing is picked.
    if (uiHooks().pickCreature &&
        !uiHooks().pickCreature(static_cast<int>(point.x), static_cast<int>(point.y), &picked.creature,
                                &picked.pile)) {
        picked = Picked{};
    }
    return picked;
}

// The target view falls back to the selected target when nothing is under the pointer.
void showSelectedTarget(CComputerModuleBase* view) {
    // Id 0, also used when the hook is not set, clears the view. A target that cannot be found, or
    // any target while the game UI is off, fades it out instead.
    const int32_t target = uiHooks().selectedTargetId ? uiHooks().selectedTargetId() : 0;
    if (target == 0) {
        view->ClearTargetView();
        return;
    }
    Model* creature = uiHooks().findCreatureById ? uiHooks().findCreatureById(target) : nullptr;
    if (creature && creature->m_iId != 0 && gameUiOn()) {
        view->ShowTargetView(creature);
    } else {
        view->FadeOutTargetView();
    }
}

} // namespace

CCursor::CCursor(const char* name, float x, float y, float width, float height, CinWnd* parent,
                 CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    // The texture slots are already null from their initialisers, so the release step in Reset has
    // nothing to give back here.
    CCursor::Reset();
}

CCursor::~CCursor() {
    ReleaseCursorTextures();
}

void CCursor::ReleaseCursorTextures() {
    // Each slot is taken by reference, so setting null clears the slot itself and a second call,
    // as from Reset and then the destructor, releases nothing twice. Once the texture manager is
    // gone the pointers are only dropped.
    for (IDirect3DTexture8*& texture : m_pCursorTextures) {
        if (texture && g_pTextureManager) {
            g_pTextureManager->releaseTexture(texture);
        }
        texture = nullptr;
    }
}

void CCursor::Reset() {
    m_iType = kWndCursor;
    for (int state = 0; state < kCursorStates; ++state) {
        std::snprintf(m_szStateNames[state], kStateNameSize, "Cursor_%d", state);
        m_szCursorTextureNames[state][0] = '\0';
        m_CursorTexCoords[state] = FRect{};
        m_fCursorTextureWidth[state] = 0.0f;
        m_fCursorTextureHeight[state] = 0.0f;
        m_CursorPixelCoords[state] = FRect{};
        m_iCursorStateValues[state] = 0;
    }
    ReleaseCursorTextures();
    m_iTextureState = 0;
    m_bArmed = m_bReleased = m_bActionSet = false;
}

void CCursor::Draw() {}

void CCursor::LoadStateTexture(const char* name, int state) {
    if (!StateOk(state) || !g_pTextureManager) {
        return;
    }
    copyBounded(m_szCursorTextureNames[state], name, kTextureNameSize);
    // The old texture is given back only after the slot holds its replacement, so the slot never
    // points at a released texture.
    IDirect3DTexture8* previous = m_pCursorTextures[state];
    m_pCursorTextures[state] = g_pTextureManager->getTexture(name, m_pDevice, -1, 1, D3DFMT_UNKNOWN);
    if (previous) {
        g_pTextureManager->releaseTexture(previous);
    }
}

const char* CCursor::GetStateTextureName(int state) const {
    return StateOk(state) ? m_szCursorTextureNames[state] : "";
}

void CCursor::SetStatePixels(int state, float width, float height, const FRect& coords) {
    if (StateOk(state)) {
        m_fCursorTextureWidth[state] = width;
        m_fCursorTextureHeight[state] = height;
        m_CursorPixelCoords[state] = coords;
    }
}

void CCursor::GetStatePixels(int state, float* width, float* height, FRect* coords) const {
    // All three outputs are written in either case, so none may be null; a state out of range
    // gives zero sizes and a default rectangle.
    const bool valid = StateOk(state);
    *width = valid ? m_fCursorTextureWidth[state] : 0.0f;
    *height = valid ? m_fCursorTextureHeight[state] : 0.0f;
    *coords = valid ? m_CursorPixelCoords[state] : FRect{};
}

// The slot takes the pointer over: ReleaseCursorTextures later gives it back to the texture
// manager, so the caller hands over its own hold on it.
void CCursor::SetStateTexture(IDirect3DTexture8* texture, int state) {
    if (StateOk(state)) {
        m_pCursorTextures[state] = texture;
    }
}

void CCursor::SetStateTexCoords(const FRect& coords, int state) {
    if (StateOk(state)) {
        m_CursorTexCoords[state] = coords;
    }
}

IDirect3DTexture8* CCursor::GetStateTexture(int state) const {
    return StateOk(state) ? m_pCursorTextures[state] : nullptr;
}

void CCursor::GetStateTexCoords(FRect& coords, int state) const {
    coords = StateOk(state) ? m_CursorTexCoords[state] : FRect{};
}

void CCursor::SetStateValue(int state, int value) {
    if (StateOk(state)) {
        m_iCursorStateValues[state] = value;
    }
}

int CCursor::GetStateValue(int state) const {
    return StateOk(state) ? m_iCursorStateValues[state] : 0;
}

void CCursor::GetStateName(char* buffer) const {
    copyBounded(buffer, StateOk(m_iTextureState) ? m_szStateNames[m_iTextureState] : "", kStateNameSize);
}

void CCursor::SetStateName(const char* text) {
    if (StateOk(m_iTextureState)) {
        copyBounded(m_szStateNames[m_iTextureState], text, kStateNameSize);
    }
}

void CCursor::CollectVisible(WindowList* list) {
    if (list) {
        list->Append(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool CCursor::OnMouseMove(const FPoint&) {
    // In the game the picture depends on what lies under the pointer, so it is left to PickWorld.
    if (!inGame()) {
        showCursor(g_hCursor);
    }
    return false;
}

bool CCursor::OnLButtonDown(const FPoint&) {
    return false;
}

bool CCursor::OnLButtonUp(const FPoint&) {
    // SetAction leaves m_bReleased false, so the button must come up once before a click can fire.
    // Otherwise the press that put the step on the cursor could also fire it.
    if (m_bArmed) {
        m_bReleased = true;
    }
    return false;
}

bool CCursor::OnLButtonDblClk(const FPoint& point) {
    TakePile(point);
    return false;
}

// A right press disarms; the drag cursor stays while a text is drag-scrolled.
bool CCursor::OnRButtonDown(const FPoint&) {
    if (g_hCursor != g_hCursors[kCursorDrag]) {
        g_hCursor = g_hCursors[kCursorNormal];
    }
    // Undoes the combat target cursor that SetAction may have set, so hovering shows the plain one
    // again.
    g_hTargetCursor = g_hCursors[kCursorTarget];
    showCursor(g_hCursor);
    m_bArmed = m_bReleased = m_bActionSet = false;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Actions

void CCursor::SetAction(int action, const char* name, int category) {
    traceMessage(3, "Action: [%i], strName: [%s]", action, name ? name : "");
    if (category == kCombatCategory) {
        g_hArmedCursor = g_hCursors[kCursorArmed];
        g_hTargetCursor = g_hCursors[kCursorCombatTarget];
    }
    // Before any combat step the armed cursor is still unset: such a step shows the armed picture too.
    if (!g_hArmedCursor) {
        g_hArmedCursor = g_hCursors[kCursorArmed];
    }
    g_hCursor = g_hArmedCursor;
    showCursor(g_hCursor);
    m_iAction = action;
    m_bArmed = m_bActionSet = true;
    m_bReleased = false;
    m_iCategory = category;
}

void CCursor::ResetAction() {
    showCursor(g_hCursor);
    m_bArmed = m_bReleased = m_bActionSet = false;
}

void CCursor::PickWorld(const FPoint& point) {
    if (!inGame()) {
        return;
    }
    CComputerModuleBase* view = computer();
    const Picked picked = pick(point);
    if (!picked.Any()) {
        showCursor(g_hCursor);
        g_pHoveredCreature = nullptr;
        // A view that hovering opened has its shown flag off, as set at the end of this method,
        // and fades once the pointer leaves the pile. One with the flag on is kept.
        if (g_pHoveredPile && view && !view->IsBackPackViewShown()) {
            view->FadeOutBackPackView();
        }
        g_pHoveredPile = nullptr;
        if (view) {
            showSelectedTarget(view);
        }
        return;
    }
    showCursor(g_hTargetCursor);
    // When the pick reports both, the creature goes before the pile.
    if (picked.creature) {
        g_pHoveredCreature = picked.creature;
        if (gameUiOn() && view) {
            view->ShowTargetView(picked.creature);
        }
        return;
    }
    // While a clicked pile's view is visible, hovering over a pile changes neither the view nor
    // g_pHoveredPile. Once the view is gone, the flag is dropped and hovering takes over.
    if (g_bPileOpenedByClick && view && view->IsBackPackViewVisible()) {
        return;
    }
    g_bPileOpenedByClick = false;
    g_pHoveredPile = picked.pile;
    if (gameUiOn() && view) {
        view->OpenBackPack(picked.pile);
        // Both flags are set after OpenBackPack, so they hold whatever that call does to them.
        view->SetBackPackViewShown(false);
        view->SetBackPackOpenedByClick(false);
    }
}

void CCursor::FollowHover(const FPoint& point) {
    // After a miss has cleared g_pHoveredCreature, the timed lookups stop until PickWorld finds a
    // creature again.
    if (!g_pHoveredCreature || !g_bWorldHover) {
        return;
    }
    const DWORD now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x00000054 it gives 100, which is not below the interval, so the world is looked up.
    if (now - m_dwHoverPickTime < kHoverRepickInterval) {
        return;
    }
    m_dwHoverPickTime = now;
    PickWorld(point);
}

bool CCursor::ClickWorld(const FPoint& point) {
    CComputerModuleBase* view = computer();
    const Picked picked = pick(point);
    const bool fires = m_bArmed && m_bReleased;
    // With a step ready to fire, the creature is only its target: the selection, the view and the
    // marker colour stay as they were.
    if (picked.creature && !fires) {
        if (uiHooks().setSelectedTargetId) {
            uiHooks().setSelectedTargetId(picked.creature->m_iId);
        }
        if (gameUiOn() && view) {
            view->ShowTargetView(picked.creature);
        }
        if (uiHooks().setSelectionMarkerColour) {
            uiHooks().setSelectionMarkerColour(kSelectedMarkerColour);
        }
        if (g_pUI) {
            g_pUI->m_bAttackFade = false;
        }
    }
    // This also runs with a step ready, so one click can both open a pile's view and fire a step
    // that is not a combat step.
    if (picked.pile) {
        if (gameUiOn() && view) {
            view->OpenBackPack(picked.pile);
        }
        if (view) {
            view->SetBackPackOpenedByClick(true);
        }
        g_bPileOpenedByClick = true;
    }
    // A combat step wants a creature: on a pile it is kept for the next click instead of being spent on
    // no one. A step that needs none (a drink) still goes.
    if (!fires || (picked.pile && m_iCategory == kCombatCategory)) {
        return false;
    }
    // Target 0 means that no creature was picked, and the step is still requested. With action 500
    // of category 2 armed and released, a click on a pile alone sets g_iPendingAction to 500 and
    // the first parameter to 0.
    const int32_t target = picked.creature ? picked.creature->m_iId : 0;
    g_iPendingAction = m_iAction;
    g_aPendingActionParams[0] = target;
    if (target != 0 && m_iCategory == kCombatCategory && g_pBgMusic) {
        g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, kDefaultMusicFade);
    }
    // Nothing here disarms the step, so a caller that wants one shot per arming has to call
    // ResetAction after true.
    return true;
}

bool CCursor::TakePile(const FPoint& point) {
    // Picks anew, because g_pHoveredPile may be out of date by the time of the double click.
    const Picked picked = pick(point);
    if (!picked.pile) {
        return false;
    }
    // Replaces any step still waiting in g_iPendingAction.
    g_iPendingAction = kTakePileAction;
    g_aPendingActionParams[0] = picked.pile->m_iId;
    if (CComputerModuleBase* view = computer()) {
        view->FadeOutBackPackView();
        view->SetBackPackViewShown(false);
        view->ClearBackPackSelection();
    }
    return true;
}
