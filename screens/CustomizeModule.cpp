/*
 * Runs the character creation chain: it owns the screens, keeps track of the current one and sets
 * the menu's shared buttons to suit it. Select sets the current screen and calls Show, which
 * brings up that screen's module, arranges the tabs, step buttons and panel, and then has the
 * options module apply its mode. A click goes to the current screen first, and ApplyButtons then
 * lays the buttons out for whichever screen is current by that time. Without an options module the
 * screens still change, but there are no shared buttons to arrange.
 */
#include "screens/CustomizeModule.h"

#include "engine/InputStep.h"
#include "engine/PsdImage.h"
#include "logic/Model.h"
#include "screens/ChooseCharacterModule.h"
#include "screens/CustomizeEmptyModule.h"
#include "screens/CustomizeSkillsModule.h"
#include "screens/CustomizeStartModule.h"
#include "screens/CustomizeStartTextModule.h"
#include "screens/CustomizeStatsModule.h"
#include "screens/OptionsModule.h"
#include "screens/PendingStep.h"
#include "screens/RaceDescriptionModule.h"
#include "screens/ViewCharacterModule.h"
#include "screens/WidgetSteps.h"
#include "ui/Button.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"

namespace {

// The tints reset clears: the layers named so (the race images' layers are named "slot1_0" ...).
const char* const kTintedLayers[] = {"slot_1", "slot_2", "slot_3", "slot_4", "slot_5"};

void clearRaceImage(PsdImage& image) {
    image.EnableAllLayers(false);
    for (const char* prefix : kTintedLayers) {
        image.ClearLayerColor(prefix);
    }
}

// Sets the window and the flag directly instead of calling the module's own Show, so whatever else
// a screen does in its Show does not run.
void showRootAtOnce(CUIModule* module, bool show) {
    if (module) {
        showAtOnce(module->GetRootWindow(), show);
        module->SetVisibleFlag(show);
    }
}

// Decides both which screens receive clicks and which ones get back and cancel. The choice, the
// empty screen and unknown numbers give false.
bool hasStepButtons(int screen) {
    switch (screen) {
    case CCustomizeModule::kRaceScreen:
    case CCustomizeModule::kStartScreen:
    case CCustomizeModule::kStatsScreen:
    case CCustomizeModule::kSkillsScreen:
    case CCustomizeModule::kStartTextScreen:
    case CCustomizeModule::kViewScreen:
        return true;
    default:
        return false;
    }
}

} // namespace

CCustomizeModule::CCustomizeModule(COptionsModule* options, CinWnd* menuRoot, float depth)
    : m_pOptions(options) {
    m_iModuleId = kModuleId;
    m_bVisible = false;
    // The screens receive this container while it is still being built, so a screen's constructor
    // cannot count on the ones made after it: their pointers are still null.
    m_pChoice = std::make_unique<CChooseCharacterModule>(this, menuRoot, depth);
    m_pRace = std::make_unique<CRaceDescriptionModule>(this, menuRoot, depth);
    m_pStart = std::make_unique<CCustomizeStartModule>(this, menuRoot, depth);
    m_pStats = std::make_unique<CCustomizeStatsModule>(this, menuRoot, depth);
    m_pSkills = std::make_unique<CCustomizeSkillsModule>(this, menuRoot, depth);
    m_pEmpty = std::make_unique<CCustomizeEmptyModule>();
    m_pView = std::make_unique<CViewCharacterModule>(this, menuRoot, depth);
    m_pStartText = std::make_unique<CCustomizeStartTextModule>(this, menuRoot, depth);
    showRootAtOnce(m_pStartText.get(), false);
}

// Defaulted here, where the screen classes are complete, because unique_ptr needs the full types
// to delete them.
CCustomizeModule::~CCustomizeModule() = default;

// The container keeps ownership of the module it returns. A number that names no screen gives
// null.
CUIModule* CCustomizeModule::GetScreenModule(int screen) {
    switch (screen) {
    case kChoiceScreen:
        return m_pChoice.get();
    case kRaceScreen:
        return m_pRace.get();
    case kStartScreen:
        return m_pStart.get();
    case kStatsScreen:
        return m_pStats.get();
    case kSkillsScreen:
        return m_pSkills.get();
    case kEmptyScreen:
        return m_pEmpty.get();
    case kStartTextScreen:
        return m_pStartText.get();
    case kViewScreen:
        return m_pView.get();
    default:
        return nullptr;
    }
}

// Both values come from the start screen, whichever screen is current. The time is optional: with
// a null shownAt only the window is returned.
CinWnd* CCustomizeModule::GetTimedNotice(DWORD* shownAt) {
    if (shownAt) {
        *shownAt = m_pStart->GetErrorTime();
    }
    return m_pStart->GetErrorWindow();
}

CChooseCharacterModuleBase* CCustomizeModule::GetChooseCharacterModule() {
    return m_pChoice.get();
}

void CCustomizeModule::Select(int screen) {
    // The screen has to be set first, because Show picks what to bring up from the current screen.
    SetScreen(screen);
    Show(true);
}

void CCustomizeModule::Show(bool show) {
    m_bVisible = show;
    if (!show) {
        // This relies on the numeric order of the screen constants: modules outside choice to
        // stats keep their state. Hiding also returns before ApplyMode and leaves the shared
        // buttons as they are.
        for (int screen = kChoiceScreen; screen <= kStatsScreen; ++screen) {
            showModule(GetScreenModule(screen), false);
        }
        return;
    }
    // The choice is tested before the range so that it gets its own layout even if its number
    // falls inside. A number that fits neither test hides the screens.
    if (m_iCurrentScreen == kChoiceScreen) {
        ShowChoiceScreen();
    } else if (m_iCurrentScreen >= kViewScreen && m_iCurrentScreen <= kStartTextScreen) {
        ShowCreationScreen(m_iCurrentScreen);
    } else {
        HideEveryScreen();
    }
    if (m_pOptions) {
        m_pOptions->ApplyMode();
    }
}

// Takes down the roots of screens whose visible flag is already off, for example one that
// fadeScreen is still fading out. The choice is left out and keeps its window as it is.
void CCustomizeModule::HideScreensNotShown() {
    for (int screen = kViewScreen; screen <= kStartTextScreen; ++screen) {
        CUIModule* module = GetScreenModule(screen);
        if (screen != kChoiceScreen && module && !module->IsVisible()) {
            showAtOnce(module->GetRootWindow(), false);
        }
    }
}

void CCustomizeModule::ShowTabs(bool show) {
    for (int tab = 0; tab < 3; ++tab) {
        showAtOnce(m_pOptions ? m_pOptions->GetTabButton(tab) : nullptr, show);
    }
}

// Showing also enables the three buttons, while hiding does not call setEnabled. A caller that
// wants one of them shown but disabled must therefore disable it after this call.
void CCustomizeModule::ShowStepButtons(bool show) {
    if (!m_pOptions) {
        return;
    }
    for (CButton* button :
         {m_pOptions->GetBackButton(), m_pOptions->GetNextButton(), m_pOptions->GetCancelButton()}) {
        showAtOnce(button, show);
        if (show) {
            setEnabled(button, true);
        }
    }
}

void CCustomizeModule::HideEveryScreen() {
    for (int screen = kViewScreen; screen <= kStartTextScreen; ++screen) {
        showModule(GetScreenModule(screen), false);
    }
}

// The choice: the other screens away at once, the menu panel open on the current tab's buttons.
void CCustomizeModule::ShowChoiceScreen() {
    for (int screen :
         {kRaceScreen, kStartScreen, kStatsScreen, kSkillsScreen, kViewScreen, kStartTextScreen}) {
        showRootAtOnce(GetScreenModule(screen), false);
    }
    // The empty screen has no window to take down, so clearing its flag is enough.
    m_pEmpty->SetVisibleFlag(false);
    m_pChoice->Show(true);
    if (!m_pOptions) {
        return;
    }
    m_pOptions->OpenPanel();
    ShowTabs(true);
    // The tab the options module remembers decides which group of buttons returns. On the first
    // tab the login button is switched off in two steps, since its texture and its enabled state
    // are set separately.
    switch (m_pOptions->GetRememberedTab()) {
    case 0:
        m_pOptions->ShowFirstTabButtons(true);
        setTextureState(m_pOptions->GetLoginButton(), 2);
        setEnabled(m_pOptions->GetLoginButton(), false);
        break;
    case 1:
        m_pOptions->ShowSecondTabButtons(true);
        break;
    case 2:
        m_pOptions->ShowThirdTabButtons(true);
        break;
    default:
        break;
    }
    ShowStepButtons(false);
    // The start text and view screens leave some of these disabled, and ShowStepButtons(false)
    // does not undo that, so they are enabled here while hidden.
    for (CButton* button :
         {m_pOptions->GetBackButton(), m_pOptions->GetNextButton(), m_pOptions->GetCancelButton()}) {
        setEnabled(button, true);
    }
    showAtOnce(m_pOptions->GetFinishButton(), false);
}

// The module is shown even without an options module. In the cases below the order matters:
// ShowStepButtons(true) shows and enables back, next and cancel, so hiding or disabling one of
// them has to come after it.
void CCustomizeModule::ShowCreationScreen(int screen) {
    showModule(GetScreenModule(screen), true);
    if (!m_pOptions) {
        return;
    }
    CButton* back = m_pOptions->GetBackButton();
    CButton* next = m_pOptions->GetNextButton();
    CButton* cancel = m_pOptions->GetCancelButton();
    CButton* finish = m_pOptions->GetFinishButton();
    switch (screen) {
    case kRaceScreen:
        ShowTabs(false);
        ShowStepButtons(true);
        showAtOnce(finish, false);
        break;
    // Unlike the race screen, this one leaves the tabs as it finds them.
    case kStartScreen:
        ShowStepButtons(true);
        showAtOnce(finish, false);
        break;
    case kStatsScreen:
        ShowTabs(false);
        ShowStepButtons(true);
        showAtOnce(next, false);
        showAtOnce(finish, true);
        break;
    // Back and cancel stay as the previous screen left them, because ShowStepButtons is not called
    // here; only next gives way to finish.
    case kSkillsScreen:
        showAtOnce(next, false);
        showAtOnce(finish, true);
        break;
    // Of the step buttons only next stays usable; back and cancel are shown but disabled. The
    // disconnect button is disabled too, until ApplyButtons enables it again.
    case kStartTextScreen:
        ShowTabs(false);
        ShowStepButtons(true);
        setTextureState(next, 0);
        for (CButton* button : {cancel, back}) {
            setTextureState(button, 2);
            setEnabled(button, false);
        }
        showAtOnce(finish, false);
        setEnabled(m_pOptions->GetDisconnectButton(), false);
        m_pOptions->ClosePanelIfOpen();
        break;
    // The reverse of the start text: back is the step button left enabled, and the panel is opened
    // instead of closed.
    case kViewScreen:
        ShowTabs(false);
        ShowStepButtons(true);
        for (CButton* button : {next, cancel}) {
            setTextureState(button, 2);
            setEnabled(button, false);
        }
        showAtOnce(finish, false);
        m_pOptions->OpenPanel();
        break;
    default:
        break;
    }
}

void CCustomizeModule::OnClick(CinWnd* widget) {
    // The screen may select another one while it handles the click. ApplyButtons therefore runs
    // afterwards and reads the current screen afresh, and it runs even when the click was not
    // passed on.
    if (hasStepButtons(m_iCurrentScreen)) {
        if (CUIModule* screen = GetScreenModule(m_iCurrentScreen)) {
            screen->OnClick(widget);
        }
    }
    ApplyButtons();
}

void CCustomizeModule::ApplyButtons() {
    if (!m_pOptions) {
        return;
    }
    m_pOptions->HideMessageBoxes();
    setTextureState(m_pOptions->GetDisconnectButton(), 0);
    setEnabled(m_pOptions->GetDisconnectButton(), true);
    setEnabled(m_pOptions->GetLoginButton(), false);
    if (m_iCurrentScreen != kChoiceScreen) {
        ShowTabs(false);
    }
    // The preview, finish and step buttons are hidden first and then shown again as the current
    // screen needs them, so nothing stays up from the screen before.
    showAtOnce(m_pOptions->GetPreviewWindow(), false);
    showAtOnce(m_pOptions->GetFinishButton(), false);
    ShowStepButtons(false);
    const bool steps = hasStepButtons(m_iCurrentScreen);
    // Shown one by one because ShowStepButtons(true) would also enable the buttons that the start
    // text and view screens have disabled. On the stats screen finish takes the place of next.
    if (steps) {
        showAtOnce(m_pOptions->GetBackButton(), true);
        showAtOnce(m_pOptions->GetCancelButton(), true);
        showAtOnce(m_iCurrentScreen == kStatsScreen ? m_pOptions->GetFinishButton()
                                                    : m_pOptions->GetNextButton(),
                   true);
    }
    const bool preview = m_iCurrentScreen == kRaceScreen || m_iCurrentScreen == kStartScreen ||
                         m_iCurrentScreen == kViewScreen;
    showAtOnce(m_pOptions->GetCreationBackdrop(), preview);
    showAtOnce(m_pOptions->GetPreviewWindow(), preview);
    // Narrower than the preview: the view screen shows the preview without the arrows.
    const bool arrows = m_iCurrentScreen == kRaceScreen || m_iCurrentScreen == kStartScreen;
    for (int arrow = 0; arrow < 4; ++arrow) {
        showAtOnce(m_pOptions->GetArrow(arrow), arrows);
    }
}

// Clears what an earlier creation left in the start, stats and skills screens, the race images and
// the player's texts. It does not change the current screen or the buttons.
void CCustomizeModule::reset() {
    m_pStart->ClearBoxes();
    if (g_pRaceImage) {
        clearRaceImage(*g_pRaceImage);
    }
    for (PsdImage* image : {&g_RaceImageA, &g_RaceImageB, &g_RaceImageC}) {
        clearRaceImage(*image);
    }
    m_pStats->ResetChoices();
    m_pSkills->ClearChosen();
    ForgetCreatedTexts();
}

void CCustomizeModule::ForgetCreatedTexts() {
    if (g_pPlayer) {
        // A terminator in the first position makes each text an empty string; the rest of the
        // buffer is not wiped.
        g_pPlayer->m_szDescription[0] = '\0';
        g_pPlayer->m_szSecondText[0] = '\0';
    }
}

void CCustomizeModule::RequestStore() {
    // The id sent along is that of the character chosen at the moment of this call.
    requestPendingStep(CChooseCharacterModule::kStoreAction, m_pChoice->GetChosenCharacterId());
}

void CCustomizeModule::LeaveGameLook() {
    m_pChoice->SetResumeMode(false, "Play");
    m_pChoice->SetLeaveMode(false, "New");
    m_pChoice->Show(false);
    // Only the flag is dropped here, not the window. HideScreensNotShown takes down the root of a
    // screen whose flag is off.
    m_pStartText->SetVisibleFlag(false);
}
