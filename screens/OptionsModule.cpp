// The main menu's windows, news, messages and modes.

#include "screens/OptionsModule.h"

#include "models/LoginScene.h"
#include "platform/sys/SysLocalTime.h"
#include "screens/AudioOptionsModule.h"
#include "screens/CustomizeModule.h"
#include "screens/GameControlOptionsModule.h"
#include "screens/HelpText.h"
#include "screens/MessageBox.h"
#include "screens/OptionPageWindows.h"
#include "screens/ScreenBinding.h"
#include "screens/VideoOptionsModule.h"
#include "screens/WidgetSteps.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace {

constexpr const char* kModuleName = "Options module";
constexpr int kFadeDelay = 250;
constexpr int kBoxFontSize = -9;
// The help and news boxes, and the game-news box below them, right of the news area's left edge.
constexpr float kBoxIndent = 20.0f;
constexpr float kBoxWidth = 370.0f;
// The tops are passed on as they stand, while the left edge is measured from the news area. The
// news box spans 110 to 350 and the game-news box 300 to 350, so the two end on the same line.
constexpr float kNewsTop = 110.0f;
constexpr float kNewsHeight = 240.0f;
constexpr float kGameNewsTop = 300.0f;
constexpr float kGameNewsHeight = 50.0f;
// The boxes lie a thousandth nearer than the news area they are read on.
constexpr float kBoxesNearer = 0.001f;
// The screens built in code (the option pages, the character screens) lie a hundredth nearer than the
// news area, which they cover.
constexpr float kScreensNearer = 0.01f;
constexpr int kLoginModuleId = 11;

} // namespace

COptionsModule::COptionsModule() {
    m_iModuleId = kModuleId;
}

// The page modules are members and are destroyed after this body has run, so their roots can still
// be reached and released here.
COptionsModule::~COptionsModule() {
    // The pages' roots lie on the menu's root without being among its children: they forget it, so that
    // the UI manager may delete the windows in any order.
    for (CUIModule* page : std::initializer_list<CUIModule*>{m_pVideoModule.get(), m_pAudioModule.get(),
                                                             m_pControlModule.get()}) {
        // A page without a root, or whose root has since been given another parent, is left alone.
        if (CinWnd* pageRoot = moduleRoot(page); pageRoot && pageRoot->GetParent() == m_pRootWnd) {
            pageRoot->ExchangeParent(nullptr);
        }
    }
    // Hiding the menu takes these two boxes out of the root's children, and a box left out would
    // have no owner to delete it. They go back hidden, before the pointers to them are lost.
    for (CEditBox* box : {m_pNewsBox, m_pGameNewsBox}) {
        if (box && m_pRootWnd) {
            box->Show(false, false, CinWnd::kNow);
            m_pRootWnd->AddChild(box);
        }
    }
}

// Fills the window pointers from the layout table and changes nothing else. A pointer may be null
// afterwards, which is why the later code tests them before use.
void COptionsModule::BindWindows(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kModuleName);
    // The three groups lie in consecutive slots, so one index serves them: tab 2 reads slots 3, 11
    // and 25, which makes entry 2 of the third tab's buttons the help button.
    for (int tab = 0; tab < 3; ++tab) {
        m_apTabs[tab] = bindSlot<CButton>(table, kFirstTabSlot + tab, kWndButton, kModuleName);
        m_apPageButtons[tab] = bindSlot<CButton>(table, kFirstPageButtonSlot + tab, kWndButton, kModuleName);
        m_apThirdTabButtons[tab] = bindSlot<CButton>(table, kQuitButtonSlot + tab, kWndButton, kModuleName);
    }
    m_pMenuPanel = bindSlot<CSlideWindow>(table, kMenuPanelSlot, kWndSlide, kModuleName);
    m_pLoginButton = bindSlot<CButton>(table, kLoginButtonSlot, kWndButton, kModuleName);
    m_pAccountButton = bindSlot<CButton>(table, kAccountButtonSlot, kWndButton, kModuleName);
    m_pDisconnectButton = bindSlot<CButton>(table, kDisconnectButtonSlot, kWndButton, kModuleName);
    m_pSpareSlide = bindSlot<CSlideWindow>(table, kSpareSlideSlot, kWndSlide, kModuleName);
    m_pNewsArea = bindSlot<CinWnd>(table, kNewsAreaSlot, kWndPlain, kModuleName);
    m_pBackdrop = bindSlot<CinWnd>(table, kBackdropSlot, kWndPlain, kModuleName);
    m_pBackButton = bindSlot<CButton>(table, kBackButtonSlot, kWndButton, kModuleName);
    m_pNextButton = bindSlot<CButton>(table, kNextButtonSlot, kWndButton, kModuleName);
    m_pCancelButton = bindSlot<CButton>(table, kCancelButtonSlot, kWndButton, kModuleName);
    for (int arrow = 0; arrow < 4; ++arrow) {
        m_apArrows[arrow] =
            bindSlot<CTextButton>(table, kFirstArrowSlot + arrow, kWndTextButton, kModuleName);
    }
    m_pFinishButton = bindSlot<CButton>(table, kFinishButtonSlot, kWndButton, kModuleName);
    m_pPreview = bindSlot<CinWnd>(table, kPreviewSlot, kWndPlain, kModuleName);
}

// The windows must be bound first: the pages and boxes made further down hang on the root and take
// their depth from the news area. Disabling the buttons comes last, so the menu starts with the
// tabs' buttons off, whatever the steps before it did.
void COptionsModule::Bind(CinWnd* const* table) {
    BindWindows(table);
    if (m_pPreview) {
        m_pPreview->SetDrawCallback(renderLoginScene);
    }
    // Forward and back of the first pair, then of the second.
    for (int arrow = 0; arrow < 4; ++arrow) {
        if (m_apArrows[arrow]) {
            // The second flag is true for arrows 0 and 2, the forward ones, and false for 1 and 3.
            m_apArrows[arrow]->SetStyleFlags(true, arrow % 2 == 0);
        }
    }
    if (m_pNewsArea) {
        m_pNewsArea->SetColor(g_dwPanelColor);
    }
    // The tabs, the account button and the help button become toggles; log-in, disconnect, the
    // page buttons, quit and close keep the mode they came with.
    for (CButton* toggle :
         {m_apTabs[0], m_apTabs[1], m_apTabs[2], m_pAccountButton, m_apThirdTabButtons[2]}) {
        if (toggle) {
            toggle->SetMode(CButton::kToggleButton);
        }
    }
    setTextureState(m_apTabs[1], 0);
    setEnabled(m_apTabs[1], true);
    // The look and the enabled flag are separate, so both are set: state 2 is the picture of a
    // disabled button, 1 that of a selected tab, 0 the normal one.
    setTextureState(m_pAccountButton, 2);
    setEnabled(m_pAccountButton, false);
    showAtOnce(m_pMenuPanel, false);
    m_iCurrentTab = 0;
    CreatePages();
    StartPanel();
    m_iMessagePurpose = kNoPurpose;
    CreateBoxes();
    DisableButtons();
}

void COptionsModule::CreatePages() {
    if (!m_pRootWnd) {
        return;
    }
    // One depth serves the three pages, as ShowPages shows at most one of them at a time.
    const float depth = GetScreenDepth();
    m_pVideoModule = std::make_unique<CVideoOptionsModule>(m_pRootWnd, depth);
    m_pAudioModule = std::make_unique<CAudioOptionsModule>(m_pRootWnd, depth);
    m_pControlModule = std::make_unique<CGameControlOptionsModule>(m_pRootWnd, depth);
}

// Each call decides all three pages, so changing from one page to another needs no separate
// hiding. A mode that is not a page's, such as kModeNone or kModeLogin, hides them all.
void COptionsModule::ShowPages(int mode) {
    showModule(m_pVideoModule.get(), mode == kModeVideo);
    showModule(m_pAudioModule.get(), mode == kModeAudio);
    showModule(m_pControlModule.get(), mode == kModeControl);
}

// Showing the menu shows the pages of its mode (Escape in the world): once a press has closed the page,
// the mode is what the menu shows instead, the character screens while connected and nothing before.
void COptionsModule::ClosePages(bool connected) {
    ShowPages(kModeNone);
    // Only a page's mode is replaced; log-in, creation and help stay. From the video page, mode 2
    // becomes 1 when connected and -1 when not.
    if (m_iMode == kModeVideo || m_iMode == kModeAudio || m_iMode == kModeControl) {
        m_iMode = connected ? kModeCreation : kModeNone;
    }
}

CGameControlOptionsModuleBase* COptionsModule::GetGameControlModule() {
    return m_pControlModule.get();
}

// The panel rests open where the layout puts it; it slides to its closed place, not drawn meanwhile, and
// stays there undrawn until a tab opens it.
void COptionsModule::StartPanel() {
    if (m_pMenuPanel) {
        m_pMenuPanel->Transit();
        m_pMenuPanel->SetShown(false);
    }
}

// Makes the question box and the three text boxes, which need the root for their place, device and
// owner. The members are plain pointers: the UI manager or the root owns the windows.
void COptionsModule::CreateBoxes() {
    if (!m_pRootWnd) {
        return;
    }
    FRect root;
    m_pRootWnd->GetRect(root);
    IDirect3DDevice8* device = m_pRootWnd->GetDevice();
    m_pMessageBox = CMessageBox::MakeQuestion(root, device, this);
    PlaceMessageBox(root);
    if (g_pUI) {
        g_pUI->AddWindow(m_pMessageBox);
    } else {
        // Without a UI manager to own it, the root does.
        m_pRootWnd->AddChild(m_pMessageBox);
    }
    // The help and news boxes take the same rectangle, so they cover each other when both are in
    // sight.
    m_pHelpBox = CreateNewsBox("HelpEditBox", kNewsTop, kNewsHeight);
    m_pHelpBox->SetText(loadHelpText().c_str());
    m_pNewsBox = CreateNewsBox("NewsEditBox", kNewsTop, kNewsHeight);
    m_pGameNewsBox = CreateNewsBox("GameNewsEditBox", kGameNewsTop, kGameNewsHeight);
}

// The question stands centred on the menu's panel, where the option pages and the character screens lie:
// centred on the root, which spans the screen, it hung out of the panel. The UI manager keeps the place
// relative to the root at other display modes.
void COptionsModule::PlaceMessageBox(const FRect& root) {
    FRect box;
    m_pMessageBox->GetRect(box);
    const float left = root.left + kPageRootRect.x + (kPageRootRect.width - box.Width()) * 0.5f;
    const float top = root.top + kPageRootRect.y + (kPageRootRect.height - box.Height()) * 0.5f;
    m_pMessageBox->SetRect(left, top, 0.0f, 0.0f, 1);
    // The rectangle is read again after the move, so that the home rectangle holds the new place
    // and not the one the box was made at.
    m_pMessageBox->GetRect(box);
    m_pMessageBox->SetHomeRect(box);
}

// A read-only box of the root, hidden, on the news area.
CEditBox* COptionsModule::CreateNewsBox(const char* name, float top, float height) {
    // Zeroed because there may be no news area: the box then starts at x = 20 and takes its depth
    // from the root.
    FRect area{};
    if (m_pNewsArea) {
        m_pNewsArea->GetRect(area);
    }
    auto* box = new CEditBox(name, area.left + kBoxIndent, top, kBoxWidth, height, m_pRootWnd, 0, this);
    box->SetDevice(m_pRootWnd->GetDevice());
    box->SetFont("Arial", kBoxFontSize);
    box->SetDepth((m_pNewsArea ? m_pNewsArea : m_pRootWnd)->GetDepth() - kBoxesNearer);
    box->SetEditable(false);
    box->Show(false, false, CinWnd::kNow);
    box->SetFadeDelay(kFadeDelay);
    m_pRootWnd->AddChild(box);
    return box;
}

// The tabs and the log-in button are not in the list and keep their state. ApplyMode enables the
// page buttons or the third tab's buttons again when their tab is the current one.
void COptionsModule::DisableButtons() {
    for (CButton* button : {m_pBackButton, m_apThirdTabButtons[0], m_apThirdTabButtons[1],
                            m_apThirdTabButtons[2], m_pDisconnectButton, m_apPageButtons[0],
                            m_apPageButtons[1], m_apPageButtons[2], m_pAccountButton}) {
        setEnabled(button, false);
    }
}

void COptionsModule::AddNews(const char* text) {
    if (!text) {
        return;
    }
    // The oldest text goes before the new one is added, so the list holds at most 64. An empty
    // text counts as news too; only null is ignored.
    if (m_News.size() >= static_cast<size_t>(kMostNews)) {
        m_News.erase(m_News.begin());
    }
    m_News.emplace_back(text);
    if (m_pNewsBox) {
        m_pNewsBox->SetText(m_News.back().c_str());
    }
}

void COptionsModule::ShowMessage(const char* text) {
    if (!text || !m_pGameNewsBox) {
        return;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The time needs 9 bytes with its terminator. Even three 16-bit values of five digits each
    // would take 18, so it fits.
    char time[24];
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", static_cast<unsigned>(now.wHour),
                  static_cast<unsigned>(now.wMinute), static_cast<unsigned>(now.wSecond));
    // A buffer of 16 KB is kept off the stack. The time and the line feed take 9 bytes and the
    // terminator one, which leaves 16374 for the text; snprintf cuts what is longer and still
    // terminates it.
    std::vector<char> message(kMessageSize);
    std::snprintf(message.data(), message.size(), "%s\n%s", time, text);
    m_pGameNewsBox->SetText(message.data());
}

// Only records the choice: the boxes themselves change at the next Show(true), which reads both
// flags.
void COptionsModule::ShowNewsBoxes(bool news, bool gameNews) {
    m_bNewsShown = news;
    m_bGameNewsShown = gameNews;
}

// The boxes are taken out, not deleted: the members still point to them, and ReAddNewsBoxes or the
// destructor hands them back to the root.
void COptionsModule::DetachNewsBoxes() {
    if (!m_pRootWnd) {
        return;
    }
    for (CEditBox* box : {m_pNewsBox, m_pGameNewsBox}) {
        if (box) {
            m_pRootWnd->DetachChild(box);
        }
    }
}

// Detaching first keeps each box in the list of children once and moves it to the end. The
// game-news box is added second and so ends up last.
void COptionsModule::ReAddNewsBoxes() {
    DetachNewsBoxes();
    if (!m_pRootWnd) {
        return;
    }
    for (CEditBox* box : {m_pNewsBox, m_pGameNewsBox}) {
        if (box) {
            m_pRootWnd->AddChild(box);
        }
    }
}

// Leaves the boxes hidden but attached to the root, whereas HideMessageBoxes leaves them hidden
// and detached.
void COptionsModule::InitMessageBoxes() {
    ReAddNewsBoxes();
    showAtOnce(m_pNewsBox, false);
    showAtOnce(m_pGameNewsBox, false);
}

// The two shown flags are not touched, so the next Show(true) attaches the boxes again and brings
// back the ones that were chosen.
void COptionsModule::HideMessageBoxes() {
    DetachNewsBoxes();
    showAtOnce(m_pNewsBox, false);
    showAtOnce(m_pGameNewsBox, false);
}

// Call it after Bind, which sets the root; before that it does nothing. A second call keeps the
// container that is there.
void COptionsModule::CreateCustomizeModule() {
    if (m_pRootWnd && !m_pCustomizeModule) {
        m_pCustomizeModule = std::make_unique<CCustomizeModule>(this, m_pRootWnd, GetScreenDepth());
    }
}

CCustomizeModuleBase* COptionsModule::GetCustomizeModule() {
    return m_pCustomizeModule.get();
}

// A smaller depth is nearer. With the news area at 0.5 the screens lie at 0.49 and the text boxes
// at 0.499, so a screen covers the boxes. Without a news area the root's depth counts, and without
// either the result is 0.
float COptionsModule::GetScreenDepth() const {
    const CinWnd* area = m_pNewsArea ? m_pNewsArea : m_pRootWnd;
    return area ? area->GetDepth() - kScreensNearer : 0.0f;
}

void COptionsModule::SetLoginModule(CUIModule* module) {
    if (!module || module->GetModuleId() != kLoginModuleId) {
        return;
    }
    // The module is not owned here. Its window joins the menu only if the root is bound by now, so
    // Bind has to come first; null or a module with another id leaves the earlier one in place.
    m_pLoginModule = module;
    if (CinWnd* loginRoot = module->GetRootWindow(); loginRoot && m_pRootWnd) {
        loginRoot->SetParent(m_pRootWnd);
    }
}

// The option pages, which are not among the root's children, hide with the menu and come back with it.
void COptionsModule::Show(bool show) {
    m_bVisible = show;
    showAtOnce(m_pRootWnd, show);
    if (!show) {
        DetachNewsBoxes();
        ShowPages(kModeNone);
        return;
    }
    if (m_pCustomizeModule) {
        m_pCustomizeModule->HideScreensNotShown();
    }
    // Hiding the menu hid the pages but kept the mode, so the page that was open comes back here.
    ShowPages(m_iMode);
    ApplyMode();
    showAtOnce(m_pHelpBox, false);
    ReAddNewsBoxes();
    if (m_bNewsShown) {
        fadeIn(m_pNewsBox);
    } else {
        fadeOut(m_pNewsBox);
    }
    if (m_bGameNewsShown) {
        fadeIn(m_pGameNewsBox);
    } else {
        fadeOut(m_pGameNewsBox);
    }
}

// Switches the modules, pages and text boxes to a mode. The tabs' buttons are left to ApplyMode,
// which Show calls.
void COptionsModule::SetMode(int mode) {
    m_iMode = mode;
    // A question still open is dropped with its purpose and its hold on the mouse, so that it
    // cannot be answered in the new mode.
    showAtOnce(m_pMessageBox, false);
    m_iMessagePurpose = kNoPurpose;
    ReleaseCapture();
    showModule(GetCustomizeModule(), mode == kModeCreation);
    showModule(m_pLoginModule, mode == kModeLogin);
    // Creation leaves the option pages as they are.
    if (mode != kModeCreation) {
        ShowPages(mode);
    }
    switch (mode) {
    case kModeLogin:
        // The flags are stored along with the fading, so that a later Show(true) picks the same
        // box.
        m_bNewsShown = false;
        m_bGameNewsShown = true;
        ReAddNewsBoxes();
        fadeOut(m_pNewsBox);
        fadeIn(m_pGameNewsBox);
        showAtOnce(m_pHelpBox, false);
        break;
    case kModeCreation:
        setTextureState(m_pLoginButton, 2);
        showAtOnce(m_pHelpBox, false);
        // With no current tab (-1) GetTabButton gives null, and the open tab stays as it was.
        if (CButton* tab = GetTabButton(m_iCurrentTab)) {
            tab->SetTextureState(1);
            m_pOpenTab = tab;
        }
        break;
    case kModeVideo:
    case kModeAudio:
    case kModeControl:
        // The flags stay as they are here: the news boxes only make room for the page, and the
        // next Show(true) goes by the flags again.
        fadeOut(m_pNewsBox);
        fadeOut(m_pGameNewsBox);
        showAtOnce(m_pHelpBox, false);
        break;
    case kModeHelp:
        fadeIn(m_pHelpBox);
        break;
    default:
        showAtOnce(m_pHelpBox, false);
        break;
    }
}

void COptionsModule::HideCreationWindows() {
    // The casts give the list one element type, which the loop needs to deduce it.
    for (CinWnd* window :
         {m_pBackdrop, m_pPreview, static_cast<CinWnd*>(m_pBackButton), static_cast<CinWnd*>(m_pNextButton),
          static_cast<CinWnd*>(m_pCancelButton), static_cast<CinWnd*>(m_pFinishButton)}) {
        showAtOnce(window, false);
    }
    for (CTextButton* arrow : m_apArrows) {
        showAtOnce(arrow, false);
    }
}

// Works in two steps: first the windows that depend on the mode, then the buttons that depend on
// the current tab. The option pages need nothing in the first step, since ShowPages handles them.
void COptionsModule::ApplyMode() {
    switch (m_iMode) {
    case kModeLogin:
        setEnabled(m_apTabs[0], true);
        HideCreationWindows();
        break;
    case kModeCreation:
        if (m_pCustomizeModule) {
            m_pCustomizeModule->ApplyButtons();
        }
        break;
    case kModeVideo:
    case kModeAudio:
    case kModeControl:
        break;
    case kModeNone:
        HideCreationWindows();
        break;
    // Help and unknown modes come here. Unlike kModeNone, they also bring the three tabs into
    // sight.
    default:
        HideCreationWindows();
        for (CButton* tab : m_apTabs) {
            showAtOnce(tab, true);
        }
        break;
    }
    // With no tab current, the buttons keep whatever state they have.
    if (m_iCurrentTab == kNoTab) {
        return;
    }
    ShowFirstTabButtons(m_iCurrentTab == 0);
    ShowSecondTabButtons(m_iCurrentTab == 1);
    ShowThirdTabButtons(m_iCurrentTab == 2);
    // On the first tab the enabled flags are left alone, because which of log-in and disconnect is
    // usable depends on the connection. With tab 1 current, these three go off and the page
    // buttons go on.
    if (m_iCurrentTab != 0) {
        for (CButton* button : {m_pLoginButton, m_pAccountButton, m_pDisconnectButton}) {
            setEnabled(button, false);
        }
    }
    EnablePageButtons(m_iCurrentTab == 1);
    EnableThirdTabButtons(m_iCurrentTab == 2);
}

// Any index outside 0 to 2, kNoTab among them, gives null, so callers may pass the current tab
// unchecked but must test the result.
CButton* COptionsModule::GetTabButton(int tab) {
    return tab >= 0 && tab < 3 ? m_apTabs[tab] : nullptr;
}

CinWnd* COptionsModule::GetFirstTabThirdButton() {
    return m_pAccountButton;
}

CinWnd* COptionsModule::GetEscapeHiddenWindow(int i) {
    return i >= 0 && i < 4 ? m_apArrows[i] : nullptr;
}

CTextButton* COptionsModule::GetArrow(int i) const {
    return i >= 0 && i < 4 ? m_apArrows[i] : nullptr;
}

CButton* COptionsModule::GetPageButton(int page) const {
    return page >= 0 && page < 3 ? m_apPageButtons[page] : nullptr;
}

CButton* COptionsModule::GetThirdTabButton(int i) const {
    return i >= 0 && i < 3 ? m_apThirdTabButtons[i] : nullptr;
}

// The array must hold three entries. The look goes back to 0 whether the buttons are shown or
// hidden, so a caller that wants another look sets it afterwards.
void COptionsModule::ShowTabButtons(CButton* const* buttons, bool show) {
    for (int i = 0; i < 3; ++i) {
        showAtOnce(buttons[i], show);
        setTextureState(buttons[i], 0);
    }
}

// Of log-in and disconnect only one is offered, by whether the player is connected: the other is drawn
// as the disabled button it is.
void COptionsModule::ShowFirstTabButtons(bool show) {
    CButton* const buttons[3] = {m_pLoginButton, m_pAccountButton, m_pDisconnectButton};
    ShowTabButtons(buttons, show);
    setTextureState(m_pAccountButton, 2);
    // While connected, log-in gets the disabled look and is switched off; otherwise disconnect
    // does. The other button is not enabled here: SetConnectedButtons does that.
    CButton* notOffered = ConnectedState() ? m_pLoginButton : m_pDisconnectButton;
    setTextureState(notOffered, 2);
    setEnabled(notOffered, false);
}

void COptionsModule::ShowSecondTabButtons(bool show) {
    ShowTabButtons(m_apPageButtons, show);
}

void COptionsModule::ShowThirdTabButtons(bool show) {
    ShowTabButtons(m_apThirdTabButtons, show);
}

void COptionsModule::EnablePageButtons(bool enabled) {
    for (CButton* button : m_apPageButtons) {
        setEnabled(button, enabled);
    }
}

void COptionsModule::EnableThirdTabButtons(bool enabled) {
    for (CButton* button : m_apThirdTabButtons) {
        setEnabled(button, enabled);
    }
}

void COptionsModule::SetConnectedButtons(bool loginOffered) {
    setEnabled(m_pLoginButton, loginOffered);
    setTextureState(m_pLoginButton, loginOffered ? 0 : 2);
    setEnabled(m_pDisconnectButton, !loginOffered);
    setTextureState(m_pDisconnectButton, loginOffered ? 2 : 0);
    setEnabled(m_pAccountButton, false);
}

// Changes the looks and which buttons are in sight, but not m_iCurrentTab, which SetCurrentTab
// sets. A value outside 0 to 2 leaves no tab selected and hides the buttons of all three.
void COptionsModule::SelectTab(int tab) {
    for (int i = 0; i < 3; ++i) {
        setTextureState(m_apTabs[i], i == tab ? 1 : 0);
    }
    ShowFirstTabButtons(tab == 0);
    ShowSecondTabButtons(tab == 1);
    ShowThirdTabButtons(tab == 2);
}

void COptionsModule::ReleaseCapture() {
    // The capture is cleared only when the question box holds it, so another window's hold on the
    // mouse survives a change of mode.
    if (g_pCaptureWnd && g_pCaptureWnd == m_pMessageBox) {
        g_pCaptureWnd = nullptr;
    }
}
