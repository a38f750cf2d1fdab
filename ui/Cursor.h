#pragma once
// CCursor (window type 11): the mouse-pointer window of "ui\mouseptr.ui", kept apart as
// g_pMousePointerWnd and handed every mouse event last. It draws nothing (the pointer is a system
// cursor that the UI sets); it holds the armed action, the step id that a click on a skill or item
// icon puts on the cursor, and connects the mouse with the world: hovering shows a creature in the
// target view or opens a pile's view, a click selects a creature or, once armed and released, fires
// the armed step at it through g_iPendingAction, and a double click takes a pile.

#include "ui/InWnd.h"

class ItemHolder;
class Model;

// Slots of g_hCursors (cursor resources 105, 147, 148, 158, 106, 149, 104, then the four frames of
// the animated text cursor 138, 142, 144, 146).
enum CursorSlot {
    kCursorTarget = 0,
    kCursorCombatTarget = 1,
    kCursorNormal = 3,
    kCursorArmed = 4,
    kCursorDrag = 6,
    kCursorTextFirst = 7,
};

// The step that takes a pile.
constexpr int kTakePileAction = 0x1FD0;

class CCursor : public CinWnd {
public:
    static constexpr int kCursorStates = 4;
    static constexpr int kStateNameSize = 30;
    static constexpr DWORD kHoverRepickInterval = 100;

    CCursor(const char* name, float x, float y, float width, float height, CinWnd* parent, CUIModule* owner);
    ~CCursor() override;

    // Type 11, the state names "Cursor_0" to "Cursor_3", no textures, texture state 0, not armed.
    void Reset() override;
    void Draw() override;
    // The cursor's own four states.
    void LoadStateTexture(const char* name, int state) override;
    const char* GetStateTextureName(int state) const override;
    void SetStateTexture(IDirect3DTexture8* texture, int state) override;
    void SetStateTexCoords(const FRect& coords, int state) override;
    IDirect3DTexture8* GetStateTexture(int state) const override;
    void GetStateTexCoords(FRect& coords, int state) const override;
    void SetStateValue(int state, int value) override;
    int GetStateValue(int state) const override;
    // Adds only itself, without vertices or children.
    void CollectVisible(WindowList* list) override;
    // Each returns false: no window counts the cursor as taking an event.
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    bool OnLButtonDblClk(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;

    // The current state's name (at most 29 characters) into a buffer of 30.
    void GetStateName(char* buffer) const;
    void SetStateName(const char* text);
    // The name of any of the four states; empty outside them.
    const char* GetStateNameAt(int state) const { return StateOk(state) ? m_szStateNames[state] : ""; }
    // A state's texture size and pixel rectangle as a layout gives them (the normalised rectangle goes
    // to SetStateTexCoords).
    void SetStatePixels(int state, float width, float height, const FRect& coords);
    void GetStatePixels(int state, float* width, float* height, FRect* coords) const;

    // Puts a step on the cursor; category 0 (a combat step) shows the armed and combat target cursors.
    void SetAction(int action, const char* name, int category);
    // Disarms (the action value stays) and sets the current cursor again.
    void ResetAction();
    // The hover over the world (state 5 only): the target cursor and view over a creature, a pile's
    // view over a pile, else the selected target's view.
    void PickWorld(const FPoint& point);
    // Once a frame in the game: while a creature is hovered over the world, the world under the still
    // pointer is looked up again every kHoverRepickInterval ms (the creature may walk away, or the view
    // turn), so that its view does not stay once it has left the pointer.
    void FollowHover(const FPoint& point);
    // A press on the world: selects a creature or opens a pile; armed and released, requests the step
    // at what was picked (true).
    bool ClickWorld(const FPoint& point);
    // A double click on a pile requests taking it (true).
    bool TakePile(const FPoint& point);

    bool IsArmed() const { return m_bArmed; }
    bool IsReleased() const { return m_bReleased; }
    bool IsActionSet() const { return m_bActionSet; }
    int GetAction() const { return m_iAction; }
    int GetCategory() const { return m_iCategory; }

private:
    bool StateOk(int state) const { return state >= 0 && state < kCursorStates; }
    void ReleaseCursorTextures();

    bool m_bArmed = false;
    bool m_bReleased = false;
    bool m_bActionSet = false;
    int32_t m_iAction = 0;
    int32_t m_iCategory = 0;
    // When FollowHover last looked the world up (ms of the replaceable clock).
    DWORD m_dwHoverPickTime = 0;
    char m_szCursorTextureNames[kCursorStates][kTextureNameSize] = {};
    FRect m_CursorTexCoords[kCursorStates];
    float m_fCursorTextureWidth[kCursorStates] = {};
    float m_fCursorTextureHeight[kCursorStates] = {};
    FRect m_CursorPixelCoords[kCursorStates];
    int32_t m_iCursorStateValues[kCursorStates] = {};
    IDirect3DTexture8* m_pCursorTextures[kCursorStates] = {};
    char m_szStateNames[kCursorStates][kStateNameSize] = {};
};

// The cursor shown over a creature or a pile (resource 105, or 147 while a combat step is armed).
extern HCURSOR g_hTargetCursor;
// The cursor shown while an action is armed (resource 106 once a combat step was armed).
extern HCURSOR g_hArmedCursor;
// What the pointer hovers over in the world, or null.
extern Model* g_pHoveredCreature;
extern ItemHolder* g_pHoveredPile;
// A click opened the hovered pile's view, so a hover does not take it over.
extern bool g_bPileOpenedByClick;
