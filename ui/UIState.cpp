// CUI's screen state machine, once per frame at the start of the UI pass: the log-in screen with its
// news, the connected menu with the character choice, the loading screen, Escape during the game, the
// return after a disconnection and the game with its periodic refreshes.

#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "platform/sys/SysClock.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WinCursor.h"
#include "sound/BackgroundMusic.h"
#include "ui/Button.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr DWORD kRefreshInterval = 3000;
// The game entry lets the server stream the world this long before the game screens show.
constexpr DWORD kEntryWait = 1000;
// The creation screen's notice fades out this long after it appeared.
constexpr DWORD kNoticeTime = 3000;
constexpr DWORD kBlinkStep = 100;
constexpr int kLoadingBarLength = 20;
constexpr int kBarsPerStage = 4;
// The start-up stage while the character list is awaited.
constexpr int kStageLoggedIn = 5;
// The wait box waits for the character list; -1 for nothing.
constexpr int kPurposeCharacterList = 2;
constexpr int kNoPurpose = -1;
constexpr int kOneButton = 2;
constexpr SHORT kKeyDown = static_cast<SHORT>(0x8000);
const char kWelcome[] = "Welcome to Velkari Reruva\n";

bool held(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & kKeyDown) != 0;
}

int startStage() {
    return uiHooks().startStage ? uiHooks().startStage() : 0;
}

void setButton(CinWnd* button, int textureState) {
    if (button) {
        button->SetTextureState(textureState);
    }
}

void disableButton(CButton* button, int textureState) {
    if (button) {
        button->SetTextureState(textureState);
        button->SetEnabled(false);
    }
}

CCustomizeModuleBase* customizeOf(COptionsModuleBase* options) {
    return options ? options->GetCustomizeModule() : nullptr;
}

CChooseCharacterModuleBase* choiceOf(COptionsModuleBase* options) {
    CCustomizeModuleBase* customize = customizeOf(options);
    return customize ? customize->GetChooseCharacterModule() : nullptr;
}

// Elapsed time on the 32-bit clock, across its wrap.
bool elapsed(DWORD since, DWORD interval) {
    return timeGetTime() - since >= interval;
}

} // namespace

const char* disconnectText(int reason) {
    switch (reason) {
    case 1:
        return "You have been disconnected for apparent reason. Try login again.";
    case 2:
        return "You have been disconnected because server was shut down.";
    default:
        return "You have been disconnected due to time out.";
    }
}

// A stage above 5 (7 during character creation) or below 0 would give a negative count or one above
// the bar's length: the count is clamped.
std::string loadingText(int stage) {
    std::string bar(kLoadingBarLength, '.');
    const int bars = std::clamp(kBarsPerStage * (kStageLoggedIn - stage), 0, kLoadingBarLength);
    std::fill_n(bar.begin(), bars, '|');
    char text[64];
    std::snprintf(text, sizeof text, "Loading game [%s]. Please wait...", bar.c_str());
    return text;
}

void CUI::SaveAndSwitch(int state, int subState) {
    m_iSavedState = m_iState;
    m_iSavedSubState = m_iSubState;
    m_iState = state;
    m_iSubState = subState;
}

void CUI::UpdateState() {
    const UIHooks& hooks = uiHooks();
    const bool connected = hooks.gameConnected && hooks.gameConnected();
    const int reason = hooks.gameConnected && hooks.disconnectReason ? hooks.disconnectReason() : 0;
    UpdateMouseLook();
    // Escape counts as every game key: also once for a tap between two frames.
    if (gameKeyDown(VK_ESCAPE)) {
        SaveAndSwitch(kStateEscape, kSubStateEntry);
    }
    COptionsModuleBase* options = GetOptionsModule();
    CSlideWindow* menuPanel = options ? options->GetMenuPanel() : nullptr;
    UpdatePendingTabSwitch(menuPanel);
    UpdatePendingQuit(menuPanel);
    if (m_iState != kStateGame) {
        EnableTabButtons(menuPanel);
    }
    if (m_iSubState == kSubStateEntry || m_iSubState == kSubStateRunning) {
        switch (m_iState) {
        case kStateLogin:
            RunLoginState();
            break;
        case kStateMenu:
            RunMenuState(connected, reason);
            break;
        case kStateLoading:
            RunLoadingState();
            break;
        case kStateEscape:
            RunEscapeState();
            break;
        case kStateDisconnected:
            RunDisconnectedState();
            break;
        case kStateGame:
            RunGameState(connected, reason);
            break;
        default:
            break;
        }
    }
    m_bEnterPressed = false;
    m_iLastState = m_iState;
}

// Either Ctrl or Alt held: mouse look, with the cursor's screen position kept on its first frame.
void CUI::UpdateMouseLook() {
    bool look = false;
    for (int key : {VK_LCONTROL, VK_RCONTROL, VK_CONTROL, VK_LMENU, VK_RMENU, VK_MENU}) {
        look = held(key) || look;
    }
    if (!look) {
        g_bMouseLook = 0;
        return;
    }
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!g_bMouseLook && GetCursorInfo(&info)) {
        g_fCursorRestoreX = static_cast<float>(info.ptScreenPos.x);
        g_fCursorRestoreY = static_cast<float>(info.ptScreenPos.y);
    }
    g_bMouseLook = 1;
}

// The menu panel slides out and back in; the remembered tab is selected as it starts back. Without a
// panel the tab is selected at once.
void CUI::UpdatePendingTabSwitch(CSlideWindow* menuPanel) {
    if (!m_bTabSwitchPending || (menuPanel && menuPanel->IsMoving())) {
        return;
    }
    if (menuPanel) {
        const bool out = !menuPanel->IsInFirstPosition();
        menuPanel->Transit();
        if (!out) {
            return;
        }
    }
    m_bTabSwitchPending = false;
    COptionsModuleBase* options = GetOptionsModule();
    if (!options) {
        return;
    }
    switch (options->GetRememberedTab()) {
    case 0:
        options->SelectFirstTab();
        break;
    case 1:
        options->SelectSecondTab();
        break;
    case 2:
        options->SelectThirdTab();
        break;
    default:
        break;
    }
}

void CUI::UpdatePendingQuit(CSlideWindow* menuPanel) {
    if (!m_bQuitPending || (menuPanel && menuPanel->IsMoving())) {
        return;
    }
    showAtOnce(moduleRoot(GetOptionsModule()), false);
    m_iDoUIResult = -1;
    m_bQuitPending = false;
}

void CUI::EnableTabButtons(CSlideWindow* menuPanel) {
    COptionsModuleBase* options = GetOptionsModule();
    if (!options) {
        return;
    }
    const bool enabled = !menuPanel || !menuPanel->IsMoving();
    for (int tab = 0; tab < 3; ++tab) {
        if (CButton* button = options->GetTabButton(tab)) {
            button->SetEnabled(enabled);
        }
    }
}

void CUI::RunLoginState() {
    COptionsModuleBase* options = GetOptionsModule();
    if (m_iSubState == kSubStateEntry) {
        EnableGameUi(false);
        if (options) {
            options->ShowNewsBoxes(true, false);
        }
        m_iSubState = kSubStateRunning;
        return;
    }
    const UIHooks& hooks = uiHooks();
    const int download = hooks.updateInfoState ? hooks.updateInfoState() : 0;
    if (m_bNewsShown || download == 0) {
        return;
    }
    const char* text = download == 2 && hooks.updateInfoText ? hooks.updateInfoText() : nullptr;
    if (options) {
        options->AddNews(text && text[0] ? text : kWelcome);
    }
    m_bNewsShown = true;
}

void CUI::RunMenuState(bool connected, int reason) {
    if (m_iSubState == kSubStateEntry) {
        EnterMenuState();
    } else if (!connected) {
        ShowMenuAfterDisconnection(reason);
    } else {
        RunMenuConnected();
    }
}

void CUI::EnterMenuState() {
    COptionsModuleBase* options = GetOptionsModule();
    CCustomizeModuleBase* customize = customizeOf(options);
    showModule(GetLoginModule(), false);
    if (customize) {
        customize->SetScreen(0);
    }
    if (options) {
        options->SetMode(1);
    }
    showModule(customize, true);
    m_iSubState = kSubStateRunning;
    g_bShopOrTavernOpen = false;
    // The character choice comes after a log-in or a leave: the next world starts with the skills lists
    // closed.
    if (CDingsModuleBase* dings = GetDingsModule()) {
        dings->ForgetLists();
    }
    if (options) {
        options->ShowNewsBoxes(false, true);
    }
    CChooseCharacterModuleBase* choice = choiceOf(options);
    CMessageBoxBase* box = choice ? choice->GetWaitBox() : nullptr;
    if (!box) {
        return;
    }
    // The root owns the box from now on: it leaves the UI manager's list, so it is neither drawn nor
    // deleted twice.
    CinWnd* choiceRoot = choice->GetRootWindow();
    if (choiceRoot && box->GetParent() != choiceRoot) {
        RemoveWindow(box);
        box->SetParent(choiceRoot);
    }
    box->SetFirstButtonCaption("Break");
    box->SetTextAndButtons("Retrieving data from server...please wait", kOneButton);
    box->Show(true, true, CinWnd::kNow);
    g_pCaptureWnd = box;
    choice->SetBoxPurpose(kPurposeCharacterList);
}

void CUI::ShowMenuAfterDisconnection(int reason) {
    if (g_pBgMusic) {
        g_pBgMusic->Suppress();
    }
    COptionsModuleBase* options = GetOptionsModule();
    if (options) {
        options->ShowMessage(disconnectText(reason));
    }
    SaveAndSwitch(kStateDisconnected, kSubStateEntry);
    if (!options) {
        return;
    }
    for (int tab = 0; tab < 3; ++tab) {
        setButton(options->GetTabButton(tab), tab == 0 ? 1 : 0);
    }
    showAtOnce(options->GetMenuPanel(), true);
    showModule(customizeOf(options), false);
    setButton(options->GetFirstTabThirdButton(), 2);
    DisableLoginAndDisconnect();
}

void CUI::DisableLoginAndDisconnect() {
    if (COptionsModuleBase* options = GetOptionsModule()) {
        disableButton(options->GetLoginButton(), 1);
        disableButton(options->GetDisconnectButton(), 2);
    }
}

void CUI::RunMenuConnected() {
    COptionsModuleBase* options = GetOptionsModule();
    CCustomizeModuleBase* customize = customizeOf(options);
    DWORD shownAt = 0;
    CinWnd* notice = customize ? customize->GetTimedNotice(&shownAt) : nullptr;
    if (notice && notice->IsVisible() && elapsed(shownAt, kNoticeTime)) {
        fadeOut(notice);
    }
    CChooseCharacterModuleBase* choice = choiceOf(options);
    if (g_pCaptureWnd && choice && choice->GetBoxPurpose() == kPurposeCharacterList &&
        startStage() < kStageLoggedIn) {
        fadeOut(g_pCaptureWnd);
        g_pCaptureWnd = nullptr;
        choice->SetBoxPurpose(kNoPurpose);
    }
}

void CUI::RunLoadingState() {
    if (m_iSubState != kSubStateEntry) {
        return;
    }
    // A new world is entered: the input step loads the terrain around the player in full first.
    if (m_iLastState != kStateLoading) {
        g_bLoadAllMapTextures = 1;
    }
    const int stage = startStage();
    if (auto* box = dynamic_cast<CMessageBoxBase*>(g_pCaptureWnd)) {
        box->SetTextAndButtons(loadingText(stage).c_str(), kOneButton);
    }
    if (stage != 0) {
        return;
    }
    if (CCustomizeModuleBase* customize = customizeOf(GetOptionsModule())) {
        for (int screen = 0; screen < CCustomizeModuleBase::kScreens; ++screen) {
            showModule(customize->GetScreenModule(screen), false);
        }
    }
    SaveAndSwitch(kStateGame, kSubStateEntry);
}

// The creation backdrop and the creation screens' roots hidden at once; the choice screen's own root
// too when asked.
void CUI::HideCreationScreens(bool hideChoiceRoot) {
    COptionsModuleBase* options = GetOptionsModule();
    CCustomizeModuleBase* customize = customizeOf(options);
    if (!customize) {
        return;
    }
    showAtOnce(options->GetCreationBackdrop(), false);
    CChooseCharacterModuleBase* choice = customize->GetChooseCharacterModule();
    for (int screen = 0; screen < CCustomizeModuleBase::kScreens; ++screen) {
        CUIModule* module = customize->GetScreenModule(screen);
        if (module && (hideChoiceRoot || module != choice)) {
            showAtOnce(module->GetRootWindow(), false);
        }
    }
    if (hideChoiceRoot && choice) {
        showAtOnce(choice->GetRootWindow(), false);
    }
}

void CUI::SetChoiceModes(bool resume, const char* playCaption, const char* newCaption) {
    if (CChooseCharacterModuleBase* choice = choiceOf(GetOptionsModule())) {
        choice->SetResumeMode(resume, playCaption);
        choice->SetLeaveMode(resume, newCaption);
    }
}

// Escape outside the game changes nothing lasting; in the game it leads to the menu in resume mode.
void CUI::RunEscapeState() {
    if (m_iSubState != kSubStateEntry) {
        return;
    }
    if (m_iSavedState != kStateGame) {
        m_iState = m_iSavedState;
        m_iSubState = m_iSavedSubState;
        return;
    }
    EnableGameUi(false);
    COptionsModuleBase* options = GetOptionsModule();
    CCustomizeModuleBase* customize = customizeOf(options);
    if (customize) {
        customize->SetCurrentScreen(0);
    }
    showModule(options, true);
    showAtOnce(moduleRoot(GetLoginModule()), false);
    HideCreationScreens(false);
    // The character's button reads Leave: the menu's Disconnect ends the session.
    SetChoiceModes(true, "Resume", "Leave");
    if (CChooseCharacterModuleBase* choice = choiceOf(options)) {
        showAtOnce(choice->GetDeleteButton(), false);
    }
    if (options) {
        for (int i = 0; i < 4; ++i) {
            showAtOnce(options->GetEscapeHiddenWindow(i), false);
        }
        options->HideMessageBoxes();
    }
    if (CShopModuleBase* shop = GetShopModule()) {
        shop->Quit();
    }
    if (CTavernModuleBase* tavern = GetTavernModule()) {
        tavern->Quit();
    }
    if (CTradeModuleBase* trade = GetTradeModule()) {
        trade->Quit();
    }
    g_bShopOrTavernOpen = false;
    m_iDoUIResult = 1;
    SaveAndSwitch(kStateMenu, kSubStateRunning);
}

void CUI::RunDisconnectedState() {
    if (m_iSubState != kSubStateEntry) {
        return;
    }
    EnableGameUi(false);
    COptionsModuleBase* options = GetOptionsModule();
    CCustomizeModuleBase* customize = customizeOf(options);
    if (options) {
        options->ShowNewsBoxes(false, false);
        options->SetMode(0);
    }
    showModule(options, true);
    if (customize) {
        customize->SetCurrentScreen(0);
    }
    showModule(customize, false);
    HideCreationScreens(true);
    m_iDoUIResult = 1;
    SetChoiceModes(false, "Play", "New");
    if (options) {
        options->SetCurrentTab(0);
        options->ShowSecondTabButtons(false);
        options->ShowThirdTabButtons(false);
        options->ShowFirstTabButtons(true);
    }
    DisableLoginAndDisconnect();
    SaveAndSwitch(kStateLogin, kSubStateRunning);
}

void CUI::RunGameState(bool connected, int reason) {
    if (m_iSubState == kSubStateEntry) {
        EnterGameState();
        return;
    }
    if (!connected) {
        if (COptionsModuleBase* options = GetOptionsModule()) {
            options->ShowMessage(disconnectText(reason));
        }
        SaveAndSwitch(kStateDisconnected, kSubStateEntry);
    }
    if (elapsed(m_dwSkillsRefreshTime, kRefreshInterval)) {
        m_dwSkillsRefreshTime = timeGetTime();
        RefreshSkillsLists();
    }
    CSkillsListsModuleBase* skills = GetSkillsListsModule();
    if (skills && skills->IsVisible()) {
        skills->Update();
    }
    if (auto* cursor = dynamic_cast<CCursor*>(g_pMousePointerWnd)) {
        cursor->FollowHover(FPoint{g_fMouseX, g_fMouseY});
    }
    BlinkHeading();
    if (m_bEnterPressed) {
        CChatModuleBase* chat = GetChatModule();
        CEditBox* edit = chat ? chat->GetEditBox() : nullptr;
        if (edit && m_pFocusWnd != edit) {
            edit->Activate();
        }
        m_bEnterPressed = false;
    }
    RunGameRefreshes();
}

// The game entry waits for the game's start-up stage, the first full terrain load and then, by the
// clock, a second more while frames and the player logic's receiving go on.
void CUI::EnterGameState() {
    if (startStage() != 0) {
        return;
    }
    m_iDoUIResult = 0;
    COptionsModuleBase* options = GetOptionsModule();
    if (!m_bEntryHidden) {
        showModule(options, false);
        showAtOnce(moduleRoot(options), false);
        CChooseCharacterModuleBase* choice = choiceOf(options);
        fadeOut(choice ? choice->GetWaitBox() : nullptr);
        m_bEntryHidden = true;
    }
    if (g_bLoadAllMapTextures) {
        return;
    }
    if (!m_bEntryWaiting || m_iLastState != kStateGame) {
        m_bEntryWaiting = true;
        m_dwEntryWaitStart = timeGetTime();
        return;
    }
    if (!elapsed(m_dwEntryWaitStart, kEntryWait)) {
        return;
    }
    m_bEntryWaiting = false;
    ShowGameScreens();
    m_bGameUiOn = true;
    m_iSubState = kSubStateRunning;
    SetPortraitByRace();
    m_bEntryHidden = false;
}

void CUI::ShowGameScreens() {
    showModule(GetComputerModule(), true);
    CInventoryModuleBase* inventory = GetInventoryModule();
    if (inventory && inventory->IsVisible()) {
        inventory->ShowPanelAtOnce();
    }
    CMainPanelModuleBase* mainPanel = GetMainPanelModule();
    CSlideWindow* panel = mainPanel ? mainPanel->GetSlideWindow() : nullptr;
    showAtOnce(panel, true);
    if (panel && !panel->IsInFirstPosition()) {
        mainPanel->ShowPage(mainPanel->GetPage());
    }
    ShowGameRoots();
}

// The attack skills refreshed, the first list's remembered entry selected again (and shown by the
// attack skills), the second list's selection kept: its mark is read before the bar's Update, which
// empties the list.
void CUI::RefreshSkillsLists() {
    CSkillsListsModuleBase* skills = GetSkillsListsModule();
    CListView* second = skills ? skills->GetList(1) : nullptr;
    const CItemIcon* secondSelected = second ? second->GetMarkedIcon() : nullptr;
    const bool secondMarked = secondSelected != nullptr;
    const int secondBefore = secondMarked ? secondSelected->GetItemIndex() : -1;
    CDingsModuleBase* dings = GetDingsModule();
    if (dings) {
        dings->Update();
    }
    if (!skills) {
        return;
    }
    if (CListView* first = skills->GetList(0)) {
        first->SelectByIndex(skills->GetRememberedEntry(0));
        if (CItemIcon* icon = first->GetMarkedIcon()) {
            skills->SetRememberedEntry(0, icon->GetItemIndex());
            if (dings) {
                dings->Refresh(icon->GetItemIndex());
            }
        }
    }
    if (second && secondMarked) {
        second->SelectByIndex(secondBefore);
    }
}

// The computer screen's spare button blinks every n x 100 ms while the destination lies off the
// player's heading; without a destination, or straight ahead, it rests in state 0.
void CUI::BlinkHeading() {
    CComputerModuleBase* computer = GetComputerModule();
    CinWnd* button = computer ? computer->GetHeadingButton() : nullptr;
    if (!button) {
        return;
    }
    D3DXVECTOR3 point{};
    D3DXVECTOR3 position{};
    float heading = 0.0f;
    const auto destination = uiHooks().playerDestination;
    const int interval = destination && destination(&point, &position, &heading)
                             ? headingBlinkInterval(point, position, heading)
                             : -1;
    if (interval < 0) {
        button->SetTextureState(0);
        return;
    }
    if (elapsed(m_dwHeadingBlinkTime, static_cast<DWORD>(interval) * kBlinkStep)) {
        m_dwHeadingBlinkTime = timeGetTime();
        button->SetTextureState(button->GetTextureState() == 0 ? 1 : 0);
    }
}

// The cursor disarmed while a shop or tavern is open, the main panel's page refreshed, the item
// description scrolled and the computer screen updated.
void CUI::RunGameRefreshes() {
    if (g_bShopOrTavernOpen) {
        if (auto* cursor = dynamic_cast<CCursor*>(g_pMousePointerWnd)) {
            cursor->ResetAction();
        }
    }
    CMainPanelModuleBase* mainPanel = GetMainPanelModule();
    CSlideWindow* panel = mainPanel ? mainPanel->GetSlideWindow() : nullptr;
    if (panel && !panel->IsInFirstPosition() && elapsed(m_dwPageRefreshTime, kRefreshInterval)) {
        m_dwPageRefreshTime = timeGetTime();
        mainPanel->UpdatePageShown();
    }
    CInventoryModuleBase* inventory = GetInventoryModule();
    CSlideWindow* inventoryPanel = inventory ? inventory->GetSlideWindow() : nullptr;
    if (inventoryPanel && inventoryPanel->IsInFirstPosition()) {
        inventory->ScrollDescription();
    }
    if (CComputerModuleBase* computer = GetComputerModule()) {
        computer->Update();
    }
}
