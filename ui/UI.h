#pragma once
// CUI: the one object that owns the whole user interface: the top-level windows, every screen module,
// the per-frame draw list, the keyboard focus and the two state blocks of UI drawing. Start-up creates
// it once (g_pUI) after the device and the texture manager exist; the frame's UI pass calls DoUI;
// the window procedure hands it the mouse and the keyboard (WindowInput); the device-loss handling
// releases and records its state blocks; shut-down deletes it.

#include "engine/MainWindow.h"
#include "platform/d3d8/d3d8.h"
#include "ui/InWnd.h"
#include "ui/UIModuleBases.h"

#include <string>
#include <vector>

class CSlideWindow;
class TextureManager;
struct LayoutFile;
struct LayoutRecord;
struct UIScreenRow;

// The screen modules the UI manager holds, one slot each.
enum class UIModuleKind {
    Shop,
    Computer,
    Medic,
    Dings,
    Inventory,
    SkillsLists,
    MainPanel,
    TopBar,
    Options,
    Chat,
    Login,
    Arena,
    Equipment,
    Trade,
    Tavern,
    StatsBase,
    StatsProtection,
    StatsSwitch,
    Missions,
    Party,
    Count,
};

// The slots of the largest translation table: what a module's Bind may read at most.
constexpr int kLayoutTableSlots = 31;

// The screen states: log-in, connected menu, loading, Escape, disconnected, game; a state's sub-state
// is 0 on entering it (its entry steps run) and 2 while it runs.
constexpr int kStateLogin = 0;
constexpr int kStateMenu = 1;
constexpr int kStateLoading = 2;
constexpr int kStateEscape = 3;
constexpr int kStateDisconnected = 4;
constexpr int kStateGame = 5;
constexpr int kSubStateEntry = 0;
constexpr int kSubStateRunning = 2;

class CUI : public WindowInput {
public:
    CUI(IDirect3DDevice8* device, TextureManager* textureManager);
    ~CUI() override;
    CUI(const CUI&) = delete;
    CUI& operator=(const CUI&) = delete;

    // The per-frame pass: state blocks, screen state, draw list and drawing, the marker's colour
    // transition, the animated cursor, the map display and the battle music. Returns 1 while the log-in
    // or menu screens are up, 0 in game, -1 to quit.
    int DoUI();
    // Collects every visible window, parents before children, and sorts them deepest first.
    void BuildDrawList() override;
    void DrawWindows();
    // Records the saved block and the UI block with the same states (old blocks are deleted first).
    void RecordStateBlocks();
    // Deletes both blocks through the device (device loss); their tokens become 0.
    void ReleaseStateBlocks();
    // Applies the UI state block; D3D_OK without doing anything while the block is not recorded.
    HRESULT ApplyUIStateBlock();

    // The top-level windows, owned.
    void AddWindow(CinWnd* window);
    // Takes the first occurrence out of the list (not deleted), keeping the order of the others.
    void RemoveWindow(CinWnd* window);
    int GetWindowCount() const { return m_Windows.Count(); }
    CinWnd* GetWindow(int index) const {
        return index >= 0 && index < m_Windows.Count() ? m_Windows[index] : nullptr;
    }
    const WindowList& GetDrawList() const { return m_DrawList; }
    // The n-th (from 1) window of that name that the UI pass draws (shown with all its parents, a slide
    // window among them shown too) and that lies at least in part on the screen, in the order of the
    // top-level windows and, under each, its children before its next sibling (a list view's children,
    // then the icons of its current page); null when there is none.
    // For scripted input (the autopilot, the screens' tests).
    CinWnd* FindShownWindow(const char* name, int n) const;
    // Whether the window is drawn with all its parents and some of it lies on screen (as FindShownWindow
    // asks of every window but a list's icons).
    bool IsWindowShown(const CinWnd* window) const;

    // The start-up's loading of every screen module (the rows of UIScreenRows.h), the mouse-pointer
    // layout, the settings of "config.ini" and the world-map display.
    void LoadScreens();
    // Layout files. Reads an archive entry: appends its top-level windows to the list (owned by the
    // caller), gives the component type (-1 outside 0..17) and, for types 0..17, the translated table
    // of the type's size. False (nothing made) for a missing entry (logged) or a version other than 9.
    bool ReadLayoutFile(const char* path, WindowList* list, std::vector<CinWnd*>* table, int* componentType,
                        CUIModule* owner);
    // The same for records already read.
    void BuildLayout(const LayoutFile& layout, const char* path, WindowList* list,
                     std::vector<CinWnd*>* table, int* componentType, CUIModule* owner);
    // One record's window with its block and children; null for a record that yields none.
    CinWnd* ReadWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    // Reads the module's file, binds the module with the table (at least the largest table's size,
    // the slots the file lacks none) and keeps the file's first top-level window in the window list.
    // Another top-level window is left to the module when the table names it or one of its windows,
    // else deleted.
    void LoadModuleLayout(CUIModule* module, const char* path, int slots = kLayoutTableSlots);
    // Writes windows as a layout file (not used by the client): the component type, `entries` table
    // entries (each the action id of its window, -1 for none) and the windows' records, numbered in
    // pre-order without run-time ("~") windows. False, with the reason, for what the format cannot
    // carry.
    static bool writeLayoutFile(std::string* out, int componentType, CinWnd* const* table, int entries,
                                const WindowList& windows, std::string* error);

    // The module of a kind, owned; a module already in the slot is deleted.
    void SetModule(UIModuleKind kind, CUIModule* module);
    CUIModule* GetModule(UIModuleKind kind) const;
    CShopModuleBase* GetShopModule() const { return ModuleAs<CShopModuleBase>(UIModuleKind::Shop); }
    CComputerModuleBase* GetComputerModule() const {
        return ModuleAs<CComputerModuleBase>(UIModuleKind::Computer);
    }
    CUIModule* GetMedicModule() const { return GetModule(UIModuleKind::Medic); }
    CDingsModuleBase* GetDingsModule() const { return ModuleAs<CDingsModuleBase>(UIModuleKind::Dings); }
    CInventoryModuleBase* GetInventoryModule() const {
        return ModuleAs<CInventoryModuleBase>(UIModuleKind::Inventory);
    }
    CSkillsListsModuleBase* GetSkillsListsModule() const {
        return ModuleAs<CSkillsListsModuleBase>(UIModuleKind::SkillsLists);
    }
    CMainPanelModuleBase* GetMainPanelModule() const {
        return ModuleAs<CMainPanelModuleBase>(UIModuleKind::MainPanel);
    }
    CUIModule* GetTopBarModule() const { return GetModule(UIModuleKind::TopBar); }
    COptionsModuleBase* GetOptionsModule() const {
        return ModuleAs<COptionsModuleBase>(UIModuleKind::Options);
    }
    CChatModuleBase* GetChatModule() const { return ModuleAs<CChatModuleBase>(UIModuleKind::Chat); }
    CLoginModuleBase* GetLoginModule() const { return ModuleAs<CLoginModuleBase>(UIModuleKind::Login); }
    CUIModule* GetArenaModule() const { return GetModule(UIModuleKind::Arena); }
    CEquipmentModuleBase* GetEquipmentModule() const {
        return ModuleAs<CEquipmentModuleBase>(UIModuleKind::Equipment);
    }
    CTradeModuleBase* GetTradeModule() const { return ModuleAs<CTradeModuleBase>(UIModuleKind::Trade); }
    CTavernModuleBase* GetTavernModule() const { return ModuleAs<CTavernModuleBase>(UIModuleKind::Tavern); }
    CUIModule* GetStatsBaseModule() const { return GetModule(UIModuleKind::StatsBase); }
    CUIModule* GetStatsProtectionModule() const { return GetModule(UIModuleKind::StatsProtection); }
    CUIModule* GetStatsSwitchModule() const { return GetModule(UIModuleKind::StatsSwitch); }
    CUIModule* GetMissionsModule() const { return GetModule(UIModuleKind::Missions); }
    CUIModule* GetPartyModule() const { return GetModule(UIModuleKind::Party); }

    // The result of the next UI passes until the state machine sets another: the shop and the tavern
    // set 1 while they are open (the world is not drawn) and 0 when they close.
    void SetDoUIResult(int result) { m_iDoUIResult = result; }
    int GetDoUIResult() const { return m_iDoUIResult; }

    IDirect3DDevice8* GetDevice() const { return m_pDevice; }
    TextureManager* GetTextureManager() const { return m_pTextureManager; }
    float GetViewportWidth() const { return m_fViewportWidth; }
    float GetViewportHeight() const { return m_fViewportHeight; }
    DWORD GetSavedStateBlock() const { return m_dwSavedStateBlock; }
    DWORD GetUIStateBlock() const { return m_dwUIStateBlock; }

    // The window procedure's input. The mouse works on the draw list from the top (its last window,
    // the nearest); a capture window takes every mouse event alone; the mouse-pointer window gets each
    // event last; a press where no window lies goes to the world.
    void OnMouseMove() override;
    // Every report but a repeated press is an event: a press offers the press, and a report that leaves
    // the button up offers the release.
    void OnLButton(bool down) override;
    void OnRButton(bool down) override;
    // Only list views and item icons take double clicks.
    void OnLButtonDblClk() override;
    // Enter, the key-binding capture, the game's key hot keys and Caps Lock's autorun.
    void OnKeyDown(WPARAM key, LPARAM lParam) override;
    void OnKeyUp(WPARAM key) override;
    // The game's character hot keys, compared upper-cased with the current bindings.
    void OnChar(WPARAM character) override;
    bool HasFocus() override { return m_pFocusWnd != nullptr; }
    // The message goes to the focus window.
    void OnFocusKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The window gets the keyboard focus (the one that had it loses it first).
    void SetFocus(CinWnd* window);
    // True when the window had the focus and lost it.
    bool ReleaseFocus(CinWnd* window);
    CinWnd* GetFocusWindow() const { return m_pFocusWnd; }
    // A window being deleted: it no longer has the focus, captures the mouse or points (no calls).
    void ForgetWindow(const CinWnd* window);
    // The in-game screens on or off (the "UI ON/OFF" key and the state machine); stores the value.
    void EnableGameUi(bool on);
    // Places the screens made for 800 x 600 for the current display mode: the options root and the
    // message boxes centred, the right-hand panels at the right edge, the chat at the bottom, the top
    // bar centred horizontally, the chat input's hints above the chat.
    void RescaleWindows();
    // The in-game screens of the character updated and the portrait loaded for the local player's race.
    void SetPortraitByRace();
    // Mouse buttons as last reported, and whether the last report was an event.
    bool IsLeftDown() const { return m_bLeftDown; }
    bool IsRightDown() const { return m_bRightDown; }
    // The state and sub-state saved, then the new ones set (the screens switch the state machine so).
    void SaveAndSwitch(int state, int subState);

    // The selection marker's colour transition after an attack request runs while this is set.
    bool m_bAttackFade = false;
    // The screen state machine's state and sub-state, and the pair saved by a switch.
    int m_iState = kStateLogin;
    int m_iSubState = kSubStateEntry;
    int m_iSavedState = kStateLogin;
    int m_iSavedSubState = kSubStateEntry;
    // The log-in screen's news has been shown.
    bool m_bNewsShown = false;
    // The options screen's quit button waits for the menu panel's slide.
    bool m_bQuitPending = false;
    // The in-game screens are switched on.
    bool m_bGameUiOn = true;
    // Enter was pressed with the game screens on (the state machine activates the chat input).
    bool m_bEnterPressed = false;
    // The key-binding page waits for a key.
    bool m_bKeyCapture = false;
    // The options menu must slide out first: mouse moves are ignored meanwhile.
    bool m_bMenuSlidePending = false;
    // A switch of the options screen's tab waits for the menu's slide (the state machine's).
    bool m_bTabSwitchPending = false;

private:
    template <typename Base> Base* ModuleAs(UIModuleKind kind) const {
        return dynamic_cast<Base*>(GetModule(kind));
    }
    // The screen state machine, once per frame (UIState.cpp).
    void UpdateState();
    void UpdateMouseLook();
    void UpdatePendingTabSwitch(CSlideWindow* menuPanel);
    void UpdatePendingQuit(CSlideWindow* menuPanel);
    void EnableTabButtons(CSlideWindow* menuPanel);
    void RunLoginState();
    void RunMenuState(bool connected, int reason);
    void EnterMenuState();
    void ShowMenuAfterDisconnection(int reason);
    void RunMenuConnected();
    void RunLoadingState();
    void RunEscapeState();
    void RunDisconnectedState();
    void RunGameState(bool connected, int reason);
    void EnterGameState();
    void ShowGameScreens();
    void RefreshSkillsLists();
    void BlinkHeading();
    void RunGameRefreshes();
    // The creation container's screens, all hidden at once, and the choice screen's modes.
    void HideCreationScreens(bool hideChoiceRoot);
    void SetChoiceModes(bool resume, const char* playCaption, const char* newCaption);
    void DisableLoginAndDisconnect();
    // The in-game screens' steps (UIGameScreens.cpp).
    void ShowGameRoots();
    void HideGameScreens();
    bool CaptureAndApply();
    void RestoreSavedState();
    DWORD RecordStateBlock();
    void DeleteModule(UIModuleKind kind);
    // One row of the screen loading: the module made, put in its slot, loaded, bound, its steps.
    void LoadScreenRow(const UIScreenRow& row);
    // The cursor ending "ui\mouseptr.ui" becomes g_pMousePointerWnd, or a default cursor.
    void LoadMousePointer();
    void AnimateCursor();
    // The mouse operations of an event (P = the mouse position).
    void OnLButtonDown();
    void OnLButtonUp();
    void OnRButtonDown();
    void OnRButtonUp();
    // Offers a mouse event to the capture window alone, or (while `offer` holds) to the windows of the
    // draw list that accept it, from the top until one takes it.
    using MouseHandler = bool (CinWnd::*)(const FPoint&);
    void RouteMouse(MouseHandler handler, bool offer, bool (*accepts)(const CinWnd*));
    // The mouse-pointer window gets the event last.
    void PointerGets(MouseHandler handler);
    // A window of the draw list contains the point.
    bool AnyWindowContains(const FPoint& point) const;
    // The move for each window from the top; false when nothing lies under the pointer.
    bool MoveOverWindows(const FPoint& point, bool* taken, bool* special);
    // The hot keys of the game (state 5, sub-state 2) by the current key bindings.
    void KeyHotKeys(int vk);
    void CharHotKeys(int ch);
    void InventoryKey();
    void GearKey();
    void ComputerKey();
    void BattleModeKey();
    void TargetKey(int kind);

    // The state machine's timers (ms of the replaceable clock) and the game entry's progress.
    DWORD m_dwSkillsRefreshTime = 0;
    DWORD m_dwHeadingBlinkTime = 0;
    DWORD m_dwPageRefreshTime = 0;
    DWORD m_dwEntryWaitStart = 0;
    bool m_bEntryWaiting = false;
    // The game entry has hidden the options screen (once per entry).
    bool m_bEntryHidden = false;
    // The state at the end of the last frame's state step.
    int m_iLastState = -1;

    WindowList m_Windows;
    CUIModule* m_pModules[static_cast<int>(UIModuleKind::Count)] = {};
    int m_iDoUIResult = 1;
    IDirect3DDevice8* m_pDevice;
    DWORD m_dwSavedStateBlock = 0;
    DWORD m_dwUIStateBlock = 0;
    // The pass has logged that it drew without state blocks; cleared when they are recorded again.
    bool m_bNoBlocksLogged = false;
    TextureManager* m_pTextureManager;
    WindowList m_DrawList;
    float m_fViewportWidth = 0.0f;
    float m_fViewportHeight = 0.0f;
    CinWnd* m_pFocusWnd = nullptr;
    bool m_bLeftDown = false;
    bool m_bLeftEvent = false;
    bool m_bRightDown = false;
    bool m_bRightEvent = false;
};

// Orders items[first..last] by depth, deepest first (quicksort: middle pivot, Hoare partition); equal
// depths keep no particular order.
void sortWindowsByDepth(CinWnd** items, int first, int last);

// The one UI manager, null before start-up creates it and after shut-down.
extern CUI* g_pUI;
// The modal window that receives every mouse event alone while set.
extern CinWnd* g_pCaptureWnd;
// The cursor window of the mouse-pointer layout, which receives every mouse event last.
extern CinWnd* g_pMousePointerWnd;
// While set, the user interface does not change the cursor.
extern bool g_bCursorLock;
// The pointer is over no window: the world is under it.
extern bool g_bWorldHover;
// 1 while autorun is on; the input step runs then.
extern int32_t g_iAutoRun;
// Set by the shop and tavern pages while one of them is open; most hot keys and presses wait then.
extern bool g_bShopOrTavernOpen;

// Keeps g_fMouseX and g_fMouseY inside the current display mode (the window procedure's hook).
void clampMousePosition();

// Moves a window made for 800 x 600 to the right edge and/or the bottom edge of the current display
// mode, from its place in the layout; a slide window's two rest positions move with it.
void anchorWindow(CinWnd* window, bool right, bool bottom);

// The text that tells the reason of a disconnection (1 apparent reason, 2 server shut down, else a
// time-out).
const char* disconnectText(int reason);
// The loading text for a start-up stage: 4 x (5 - stage) bars of 20, clamped to 0..20.
std::string loadingText(int stage);
