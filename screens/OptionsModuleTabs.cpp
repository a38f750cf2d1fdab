// The main menu's tabs, the panel they open and the buttons on it, and the answer to the disconnect
// question.

#include "net/PlayerLogic.h"
#include "screens/CustomizeModule.h"
#include "screens/MessageBox.h"
#include "screens/OptionsModule.h"
#include "screens/WidgetSteps.h"
#include "sound/BackgroundMusic.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

namespace {

const char kDisconnectQuestion[] = "Are you sure you want to disconnect from server?";
const char kDisconnected[] = "You broke connection to server.";

int uiState() {
    return g_pUI ? g_pUI->m_iState : kStateLogin;
}

// The player counts as connected in the connected menu, while loading and in the Escape menu.
bool connectedState() {
    const int state = uiState();
    return state == kStateMenu || state == kStateLoading || state == kStateEscape;
}

} // namespace

bool COptionsModule::ConnectedState() {
    return connectedState();
}

bool COptionsModule::IsTab(const CinWnd* widget, int* tab) const {
    for (int i = 0; i < 3; ++i) {
        if (widget && widget == m_apTabs[i]) {
            *tab = i;
            return true;
        }
    }
    return false;
}

void COptionsModule::OnPress(CinWnd* widget) {
    if (!widget || (m_pMenuPanel && m_pMenuPanel->IsMoving())) {
        return;
    }
    int tab = kNoTab;
    const bool isTab = IsTab(widget, &tab);
    const bool quit = widget == m_apThirdTabButtons[0];
    const bool help = widget == m_apThirdTabButtons[2];
    // Next passes like the other creation buttons but leaves the tabs as they are.
    const bool next = widget == m_pNextButton;
    const bool choosesTab = widget == m_pBackButton || widget == m_pCancelButton || widget == m_pFinishButton;
    if (!isTab && !quit && !help && !next && !choosesTab) {
        return;
    }
    const bool connected = connectedState();
    if (!connected) {
        m_iCurrentTab = kNoTab;
    }
    if (g_pUI) {
        g_pUI->m_bTabSwitchPending = false;
    }
    showModule(m_pLoginModule, false);
    fadeOut(m_pGameNewsBox);
    ClosePages(connected);
    if (!quit) {
        fadeOut(m_pHelpBox);
    }
    if (isTab && widget == m_pOpenTab) {
        ClosePanel(connected);
    } else if (isTab) {
        OpenTab(tab, connected);
    } else if (help) {
        fadeOut(m_pNewsBox);
    } else if (choosesTab) {
        if (CButton* current = GetTabButton(m_iCurrentTab)) {
            current->SetTextureState(1);
            m_pOpenTab = current;
        }
    }
}

void COptionsModule::ClosePanel(bool connected) {
    if (connected) {
        showModule(GetCustomizeModule(), true);
    } else {
        fadeIn(m_pNewsBox);
    }
    for (CButton* tab : m_apTabs) {
        setTextureState(tab, 0);
    }
    if (m_pMenuPanel) {
        m_pMenuPanel->Transit();
    }
    m_pOpenTab = nullptr;
    EnablePageButtons(false);
    EnableThirdTabButtons(false);
    for (CButton* button : {m_pLoginButton, m_pDisconnectButton, m_pAccountButton}) {
        setEnabled(button, false);
    }
}

// With another tab open the state machine closes and reopens the panel and then selects the tab; with
// none open the panel slides out and the tab is selected at once.
void COptionsModule::OpenTab(int tab, bool connected) {
    m_iCurrentTab = tab;
    if (m_pOpenTab) {
        for (int i = 0; i < 3; ++i) {
            setTextureState(m_apTabs[i], i == tab ? 1 : 0);
        }
        if (g_pUI) {
            g_pUI->m_bTabSwitchPending = true;
        }
        if (CCustomizeModuleBase* customize = connected ? GetCustomizeModule() : nullptr) {
            showModule(customize->GetChooseCharacterModule(), true);
        }
    } else {
        for (CButton* button : m_apTabs) {
            setTextureState(button, 0);
        }
        OpenPanel();
        SelectTab(tab);
    }
    EnableTabButtons(tab);
    fadeIn(m_pNewsBox);
    m_pOpenTab = m_apTabs[tab];
}

// While it slides it is left alone: a transit now would turn the slide round.
void COptionsModule::OpenPanel() {
    if (!m_pMenuPanel) {
        return;
    }
    m_pMenuPanel->SetShown(true);
    m_pMenuPanel->Show(true, false, CinWnd::kNow);
    if (!m_pMenuPanel->IsMoving() && !m_pMenuPanel->IsInFirstPosition()) {
        m_pMenuPanel->Transit();
    }
}

void COptionsModule::ClosePanelIfOpen() {
    if (m_pMenuPanel && m_pMenuPanel->IsShown() && m_pMenuPanel->IsInFirstPosition()) {
        m_pMenuPanel->Transit();
    }
}

// Only the tab's buttons take presses: the log-in button unless connected, the disconnect button only
// while connected; the first tab's third button never.
void COptionsModule::EnableTabButtons(int tab) {
    const bool menu = uiState() == kStateMenu;
    setEnabled(m_pLoginButton, tab == 0 && !menu);
    setEnabled(m_pDisconnectButton, tab == 0 && menu);
    setEnabled(m_pAccountButton, false);
    EnablePageButtons(tab == 1);
    EnableThirdTabButtons(tab == 2);
}

void COptionsModule::OnClick(CinWnd* widget) {
    if (!widget || (m_pMessageBox && m_pMessageBox->IsVisible())) {
        return;
    }
    const bool creation = widget == m_pBackButton || widget == m_pNextButton || widget == m_pCancelButton ||
                          widget == m_pFinishButton || widget == m_apArrows[0] || widget == m_apArrows[1] ||
                          widget == m_apArrows[2] || widget == m_apArrows[3];
    if (widget == m_pDisconnectButton) {
        AskDisconnect();
    } else if (creation) {
        if (CCustomizeModuleBase* customize = GetCustomizeModule()) {
            customize->OnClick(widget);
        }
    } else if (widget == m_pLoginButton) {
        SetMode(kModeLogin);
        m_pLoginButton->SetTextureState(1);
        m_pLoginButton->SetEnabled(false);
    } else if (widget == m_apThirdTabButtons[0]) {
        Quit();
    } else if (widget == m_apThirdTabButtons[1]) {
        setTextureState(m_apTabs[2], 0);
        OnPress(m_apTabs[2]);
    } else if (widget == m_apThirdTabButtons[2]) {
        ShowHelp();
    } else {
        for (int page = 0; page < 3; ++page) {
            if (widget == m_apPageButtons[page]) {
                ClickPageButton(page);
            }
        }
    }
}

// The tab stays open until Yes: No changes nothing but the capture (with no tab open, the panel opened
// again for the choice showed every tab's buttons).
void COptionsModule::AskDisconnect() {
    if (!m_pMessageBox) {
        return;
    }
    m_iMessagePurpose = kPurposeDisconnect;
    m_pMessageBox->SetTextAndButtons(kDisconnectQuestion, CMessageBox::kTwoButtons);
    fadeIn(m_pMessageBox);
    g_pCaptureWnd = m_pMessageBox;
}

void COptionsModule::ClickPageButton(int page) {
    showAtOnce(m_pBackdrop, false);
    showAtOnce(m_pPreview, false);
    for (CTextButton* arrow : m_apArrows) {
        showAtOnce(arrow, false);
    }
    SetMode(kModeVideo + page);
    for (int i = 0; i < 3; ++i) {
        setTextureState(m_apPageButtons[i], i == page ? 1 : 0);
        setEnabled(m_apPageButtons[i], i != page);
    }
}

// The state machine hides the menu once the panel has stopped and ends the program.
void COptionsModule::Quit() {
    setTextureState(m_apTabs[0], 0);
    setTextureState(m_apTabs[1], 0);
    ClosePanelIfOpen();
    if (g_pUI) {
        g_pUI->m_bQuitPending = true;
    }
}

void COptionsModule::ShowHelp() {
    CButton* help = m_apThirdTabButtons[2];
    help->SetTextureState(1);
    help->SetEnabled(false);
    fadeIn(m_pHelpBox);
    showModule(GetCustomizeModule(), false);
}

void COptionsModule::OnMessageOk(CinWnd* messageBox) {
    if (messageBox != m_pMessageBox) {
        return;
    }
    m_iMessagePurpose = kNoPurpose;
    m_iCurrentTab = kNoTab;
    m_pOpenTab = nullptr;
    if (g_pPlayerLogic) {
        g_pPlayerLogic->DeleteClient();
    }
    SetMode(kModeNone);
    ShowMessage(kDisconnected);
    ShowLogInLook(false);
    if (g_pUI) {
        g_pUI->SaveAndSwitch(kStateLogin, kSubStateEntry);
    }
    ReleaseCapture();
    if (g_pBgMusic) {
        g_pBgMusic->Play(MUSIC_TYPE_AMBIENT, kDefaultMusicFade);
    }
}

void COptionsModule::ShowLogInLook(bool afterBreak) {
    showModule(GetCustomizeModule(), false);
    showModule(m_pLoginModule, false);
    ClosePanelIfOpen();
    setTextureState(m_apTabs[0], 0);
    setEnabled(m_apTabs[0], true);
    setEnabled(m_apTabs[2], afterBreak);
    setTextureState(m_pLoginButton, 0);
    setEnabled(m_pLoginButton, afterBreak);
    setEnabled(m_pDisconnectButton, false);
    ReAddNewsBoxes();
    // The game-news box stays, with the text that says the connection is broken: the news box stood
    // over it and hid it. The news come back with the next tab.
    m_bNewsShown = false;
    m_bGameNewsShown = true;
    fadeOut(m_pNewsBox);
    fadeIn(m_pGameNewsBox);
    if (m_pCustomizeModule) {
        m_pCustomizeModule->LeaveGameLook();
    }
    m_pOpenTab = nullptr;
}

void COptionsModule::OnMessageCancel(CinWnd* messageBox) {
    if (messageBox != m_pMessageBox) {
        return;
    }
    m_iMessagePurpose = kNoPurpose;
    ReleaseCapture();
}
