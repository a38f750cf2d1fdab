#include "screens/ChooseCharacterModule.h"

#include "engine/InputStep.h"
#include "fx/FxManager.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/StartRaceParameters.h"
#include "net/PlayerLogic.h"
#include "screens/CustomizeModule.h"
#include "screens/MessageBox.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "screens/PendingStep.h"
#include "screens/WidgetSteps.h"
#include "sound/BackgroundMusic.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstdio>

namespace {

constexpr int kButtonFontSize = -11;
constexpr int kWaitFadeDelay = 250;
constexpr float kWaitDepth = 0.05f;
// The wait box: made on the corners (30, 240) and (400, 320), then placed as a strip of 370 x 56 from the
// frame's bottom edge, which holds two lines of its text: the loading line with its bar takes two (in a
// strip of 40 the second fell below the edge). It waits for the character list over the news area,
// often before the screen under it shows: its frame's bottom edge lies inside the news area (ending on
// the area's last row, the edge was drawn on the backdrop and the frame looked open).
constexpr PageRect kWaitMade = {30.0f, 240.0f, 370.0f, 80.0f};
constexpr PageRect kWaitPlaced = {30.0f, 230.0f, 370.0f, 56.0f};
constexpr int kAwakeningStyle = 1;
// The action buttons, 90 wide a hundred apart: the longest caption they take fits the font the captions
// are drawn in.
constexpr float kActionLeft = 50.0f;
constexpr float kActionPitch = 100.0f;
constexpr float kActionWidth = 90.0f;
// The hint: a line under the frame, where the wait box stands while Play cannot be clicked.
constexpr PageRect kHintRect = {30.0f, 240.0f, 370.0f, 20.0f};

const char* const kSlotCaptions[CChooseCharacterModule::kSlots] = {"1", "2", "3"};
const char* const kActionCaptions[CChooseCharacterModule::kActions] = {"Play", "New", "Delete"};
// The delete question names the character of the chosen slot between these two.
const char kDeleteQuestion[] = "Are you sure you want to delete this character, ";
const char kDeleteQuestionEnd[] = "?";
// Leave keeps the connection: the character goes back to the choice.
const char kLeaveQuestion[] = "Are you sure you want to leave the world with your current character?";
const char kLoading[] = "Loading game. Please wait...";
const char kAwakening[] = "The awakening...\n";
const char kBrokeConnection[] = "You broke connection to server.\n";
const char kChooseFirst[] = "Choose a character first: click its number, then Play.";
// The chosen slot's number goes in.
const char kSlotEmpty[] = "Slot %d is empty: click New to create a character in it.";
const char kYes[] = "Yes";
const char kOk[] = "OK";

void switchUiState(int state) {
    if (g_pUI) {
        g_pUI->SaveAndSwitch(state, kSubStateEntry);
    }
}

void clearChat() {
    CTextBoxScrollBar* area = g_pChatWindow ? g_pChatWindow->GetTextArea() : nullptr;
    if (area) {
        area->Clear();
    }
}

void clearTarget() {
    if (CComputerModuleBase* computer = g_pUI ? g_pUI->GetComputerModule() : nullptr) {
        computer->ClearTargetView();
    }
    if (g_pPlayer) {
        g_pPlayer->m_iTargetId = 0;
    }
}

} // namespace

CChooseCharacterModule::CChooseCharacterModule(CCustomizeModule* container, CinWnd* menuRoot, float depth)
    : m_pContainer(container) {
    m_iModuleId = kModuleId;
    CreateWindows(menuRoot, depth);
    CreateBoxes();
}

CChooseCharacterModule::~CChooseCharacterModule() {
    if (g_pCaptureWnd == m_pQuestionBox || g_pCaptureWnd == m_pWaitBox) {
        g_pCaptureWnd = nullptr;
    }
    for (CMessageBox* box : {m_pQuestionBox, m_pWaitBox}) {
        if (box) {
            TakeDown(box);
            if (g_pUI) {
                g_pUI->ForgetWindow(box);
            }
            delete box;
        }
    }
}

void CChooseCharacterModule::CreateWindows(CinWnd* menuRoot, float depth) {
    m_pRootWnd = makeScreenRoot("CustomizeStartMainWnd", menuRoot, depth, this);
    if (!m_pRootWnd) {
        return;
    }
    for (int i = 0; i < kSlots; ++i) {
        const float row = 30.0f * static_cast<float>(i);
        m_apSlotButtons[i] =
            addPageButton(m_pRootWnd, "ChooseCreatureButton", {50.0f, 100.0f + row, 40.0f, 20.0f},
                          kSlotCaptions[i], CButton::kToggleButton, kButtonFontSize);
        m_aSlots[i].pNameBox = addPageTextBox(m_pRootWnd, "ChooseCreatureName",
                                              {110.0f, 105.0f + row, 200.0f, 20.0f}, kButtonFontSize);
    }
    for (int k = 0; k < kActions; ++k) {
        m_apActions[k] =
            addPageButton(m_pRootWnd, "ChooseCreatureAction",
                          {kActionLeft + kActionPitch * static_cast<float>(k), 200.0f, kActionWidth, 20.0f},
                          kActionCaptions[k], CButton::kPushButton, kButtonFontSize);
    }
    m_pFrame =
        addPageFrame(m_pRootWnd, "ChooseCharacterFrame", {30.0f, 70.0f, 370.0f, 160.0f}, "Choose character");
    m_pHint = addPageLabel(m_pRootWnd, "ChooseCreatureHint", kHintRect, "");
}

void CChooseCharacterModule::CreateBoxes() {
    if (!m_pRootWnd) {
        return;
    }
    IDirect3DDevice8* device = m_pRootWnd->GetDevice();
    FRect root;
    m_pRootWnd->GetRect(root);
    m_pQuestionBox = CMessageBox::MakeQuestion(root, device, this);
    m_pWaitBox = new CMessageBox("SmallMesgBox", kWaitMade.x, kWaitMade.y, kWaitMade.width, kWaitMade.height,
                                 device, nullptr, this);
    m_pWaitBox->SetBounds(kWaitPlaced.x, kWaitPlaced.width, kWaitPlaced.y, kWaitPlaced.height);
    m_pWaitBox->SetDepth(kWaitDepth);
    m_pWaitBox->SetFadeDelay(kWaitFadeDelay);
    m_pWaitBox->Show(false, false, CinWnd::kNow);
    m_pWaitBox->SetFirstButtonCaption("Break");
    m_pWaitBox->GetFrame()->SetTitle("");
    m_pWaitBox->SetTextAndButtons("", CMessageBox::kOneButtonPlaced);
}

CMessageBoxBase* CChooseCharacterModule::GetWaitBox() {
    return m_pWaitBox;
}

CinWnd* CChooseCharacterModule::GetDeleteButton() {
    return m_apActions[kDelete];
}

CEditBox* CChooseCharacterModule::GetNameBox(int slot) const {
    return slot >= 0 && slot < kSlots ? m_aSlots[slot].pNameBox : nullptr;
}

CTextButton* CChooseCharacterModule::GetSlotButton(int slot) const {
    return slot >= 0 && slot < kSlots ? m_apSlotButtons[slot] : nullptr;
}

CTextButton* CChooseCharacterModule::GetActionButton(int action) const {
    return action >= 0 && action < kActions ? m_apActions[action] : nullptr;
}

int32_t CChooseCharacterModule::GetSlotId(int slot) const {
    return slot >= 0 && slot < kSlots ? m_aSlots[slot].iCharacterId : 0;
}

int32_t CChooseCharacterModule::GetSlotValue(int slot) const {
    return slot >= 0 && slot < kSlots ? m_aSlots[slot].iValue : 0;
}

bool CChooseCharacterModule::IsSlotFree(int slot) const {
    const CEditBox* box = GetNameBox(slot);
    return !box || box->Text()[0] == '\0';
}

int32_t CChooseCharacterModule::GetChosenCharacterId() const {
    return m_iChosenSlot > 0 ? GetSlotId(m_iChosenSlot - 1) : 0;
}

bool CChooseCharacterModule::ChosenSlotTaken() const {
    return m_iChosenSlot > 0 && !IsSlotFree(m_iChosenSlot - 1);
}

void CChooseCharacterModule::SetSlot(int slot, int32_t id, const char* name, int32_t value) {
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    m_aSlots[slot].iCharacterId = id;
    m_aSlots[slot].iValue = value;
    if (m_aSlots[slot].pNameBox) {
        m_aSlots[slot].pNameBox->SetText(name);
    }
}

void CChooseCharacterModule::ClearSlotNames() {
    for (Slot& slot : m_aSlots) {
        if (slot.pNameBox) {
            slot.pNameBox->SetText(nullptr);
        }
    }
    ForgetChoice();
}

void CChooseCharacterModule::ForgetChoice() {
    m_pChosenButton = nullptr;
    m_iChosenSlot = 0;
    for (CTextButton* button : m_apSlotButtons) {
        setTextureState(button, 0);
    }
    SetHint("");
}

void CChooseCharacterModule::SetHint(const char* text) {
    if (m_pHint) {
        m_pHint->SetText(text, g_dwPanelTextColor);
    }
}

void CChooseCharacterModule::SetResumeMode(bool on, const char* caption) {
    m_bResumeMode = on;
    if (m_apActions[kPlay] && caption) {
        m_apActions[kPlay]->SetText(caption);
    }
}

void CChooseCharacterModule::SetLeaveMode(bool on, const char* caption) {
    m_bLeaveMode = on;
    if (m_apActions[kNew] && caption) {
        m_apActions[kNew]->SetText(caption);
    }
}

void CChooseCharacterModule::OnPress(CinWnd* widget) {
    if (!widget || m_iBoxPurpose != kNoPurpose) {
        return;
    }
    if (m_bResumeMode) {
        for (CTextButton* button : m_apSlotButtons) {
            setTextureState(button, 0);
        }
        setTextureState(m_pChosenButton, 1);
        return;
    }
    PressSlotButton(widget);
}

// A toggle pressed a second time is up again: no slot is chosen then.
void CChooseCharacterModule::PressSlotButton(CinWnd* widget) {
    for (int i = 0; i < kSlots; ++i) {
        if (widget != m_apSlotButtons[i]) {
            continue;
        }
        if (m_pChosenButton && m_pChosenButton != m_apSlotButtons[i]) {
            m_pChosenButton->SetTextureState(0);
        }
        m_pChosenButton = m_apSlotButtons[i];
        m_iChosenSlot = m_pChosenButton->GetTextureState() == 0 ? 0 : i + 1;
        SetHint("");
    }
}

void CChooseCharacterModule::OnClick(CinWnd* widget) {
    if (!widget || m_iBoxPurpose != kNoPurpose) {
        return;
    }
    if (widget == m_apActions[kPlay]) {
        if (m_bResumeMode) {
            Resume();
        } else {
            Play();
        }
    } else if (widget == m_apActions[kNew]) {
        if (m_bLeaveMode) {
            Ask(kPurposeLeave, kLeaveQuestion);
        } else {
            NewCharacter();
        }
    } else if (widget == m_apActions[kDelete] && ChosenSlotTaken()) {
        Ask(kPurposeDelete, DeleteQuestion().c_str());
    }
}

void CChooseCharacterModule::Resume() {
    g_FxManager.ClearParticles();
    switchUiState(kStateGame);
}

// The chosen character enters the game: its id with the request, the loading state, no text of an
// earlier creation, a fresh chat and no target; the wait box stands until the game is there. Without a
// character chosen the hint says what to do: choose one, or, for an empty slot chosen, create one.
void CChooseCharacterModule::Play() {
    if (m_iChosenSlot == 0) {
        SetHint(kChooseFirst);
        return;
    }
    if (!ChosenSlotTaken()) {
        char hint[sizeof kSlotEmpty];
        std::snprintf(hint, sizeof hint, kSlotEmpty, m_iChosenSlot);
        SetHint(hint);
        return;
    }
    requestPendingStep(kPlayAction, GetChosenCharacterId());
    CCustomizeModule::ForgetCreatedTexts();
    switchUiState(kStateLoading);
    clearChat();
    chatAddText(kAwakening, kAwakeningStyle, 0);
    clearTarget();
    g_FxManager.ClearParticles();
    if (!m_pWaitBox) {
        return;
    }
    m_pWaitBox->SetTextAndButtons(kLoading, CMessageBox::kOneButtonPlaced);
    PutUp(m_pWaitBox);
    g_pCaptureWnd = m_pWaitBox;
    m_iBoxPurpose = kPurposeLoading;
}

// A free chosen slot, in the character choice: creation begins on the race screen with the race's
// start parameters.
void CChooseCharacterModule::NewCharacter() {
    if (m_iChosenSlot == 0 || g_iStartInforamtionsStatus != CCustomizeModule::kStageCharacterChoice ||
        !IsSlotFree(m_iChosenSlot - 1)) {
        return;
    }
    g_iStartInforamtionsStatus = CCustomizeModule::kStageCreating;
    if (!m_pContainer) {
        return;
    }
    m_pContainer->reset();
    if (g_pStartRaceParameters) {
        g_pStartRaceParameters->Reload();
    }
    Show(false);
    m_pContainer->SetScreen(CCustomizeModule::kRaceScreen);
    m_pContainer->ApplyButtons();
    m_pContainer->Show(true);
    if (COptionsModule* options = m_pContainer->GetOptions()) {
        options->ClosePanelIfOpen();
    }
}

void CChooseCharacterModule::Ask(int purpose, const char* question) {
    if (!m_pQuestionBox) {
        return;
    }
    m_pQuestionBox->SetFirstButtonCaption(kYes);
    m_pQuestionBox->SetTextAndButtons(question, CMessageBox::kTwoButtons);
    PutUp(m_pQuestionBox);
    g_pCaptureWnd = m_pQuestionBox;
    m_iBoxPurpose = purpose;
}

std::string CChooseCharacterModule::DeleteQuestion() const {
    const CEditBox* name = GetNameBox(m_iChosenSlot - 1);
    return std::string(kDeleteQuestion) + (name ? name->Text() : "") + kDeleteQuestionEnd;
}

void CChooseCharacterModule::ShowRefusal(const char* text) {
    if (m_iBoxPurpose == kPurposeLoading) {
        ForgetChoice();
        fadeOut(m_pWaitBox);
        if (g_pUI && g_pUI->m_iState == kStateLoading) {
            g_pUI->SaveAndSwitch(kStateMenu, kSubStateRunning);
        }
    }
    ReleaseCapture();
    m_iBoxPurpose = kNoPurpose;
    if (!m_pQuestionBox || !m_pRootWnd || !m_pRootWnd->IsVisible()) {
        return;
    }
    m_pQuestionBox->SetFirstButtonCaption(kOk);
    m_pQuestionBox->SetTextAndButtons(text, CMessageBox::kOneButtonCentred);
    PutUp(m_pQuestionBox);
    g_pCaptureWnd = m_pQuestionBox;
    m_iBoxPurpose = kPurposeNotice;
}

void CChooseCharacterModule::PutUp(CMessageBox* box) {
    TakeDown(box);
    if (m_pRootWnd) {
        box->SetParent(m_pRootWnd);
    }
    box->Show(true, true, CinWnd::kNow);
}

void CChooseCharacterModule::TakeDown(CMessageBox* box) {
    if (CinWnd* parent = box->GetParent()) {
        parent->DetachChild(box);
    }
    box->ExchangeParent(nullptr);
}

void CChooseCharacterModule::ReleaseCapture() {
    if (g_pCaptureWnd && (g_pCaptureWnd == m_pQuestionBox || g_pCaptureWnd == m_pWaitBox)) {
        g_pCaptureWnd = nullptr;
    }
}

void CChooseCharacterModule::OnMessageOk(CinWnd* messageBox) {
    if (!messageBox || (messageBox != m_pQuestionBox && messageBox != m_pWaitBox)) {
        return;
    }
    ReleaseCapture();
    switch (m_iBoxPurpose) {
    case kPurposeDelete:
        m_iBoxPurpose = kNoPurpose;
        ConfirmDelete();
        break;
    case kPurposeLeave:
        m_iBoxPurpose = kNoPurpose;
        LeaveCharacter();
        break;
    case kPurposeCharacterList:
    case kPurposeLoading:
        BreakOff(m_iBoxPurpose);
        break;
    case kPurposeNotice:
        m_iBoxPurpose = kNoPurpose;
        break;
    default:
        break;
    }
}

// The slot may have gone free since the question was asked (a new list): then nothing is sent.
void CChooseCharacterModule::ConfirmDelete() {
    if (!ChosenSlotTaken()) {
        return;
    }
    if (g_pPlayer) {
        g_pPlayer->m_szName[0] = '\0';
    }
    requestPendingStep(kStoreAction, GetChosenCharacterId());
}

// The character leaves the world and the session stays: the choice comes back as after a log-in, with
// no slot chosen and the character list asked for again (the wait box until it is there), so that Play,
// New and Delete act on it.
void CChooseCharacterModule::LeaveCharacter() {
    if (g_pBgMusic) {
        g_pBgMusic->Suppress();
    }
    SetLeaveMode(false, kActionCaptions[kNew]);
    SetResumeMode(false, kActionCaptions[kPlay]);
    ForgetChoice();
    fadeIn(m_apActions[kDelete]);
    if (g_pPlayerLogic) {
        g_pPlayerLogic->LeaveWorld();
    }
    switchUiState(kStateMenu);
}

// Break while the list is awaited or the game loads: the connection goes and the menu is the log-in
// screen's again.
void CChooseCharacterModule::BreakOff(int purpose) {
    m_iBoxPurpose = kNoPurpose;
    if (g_pPlayerLogic) {
        g_pPlayerLogic->DeleteClient();
    }
    COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    if (options) {
        options->SetMode(COptionsModule::kModeNone);
        options->ShowMessage(kBrokeConnection);
        options->ShowLogInLook(true);
    }
    if (purpose == kPurposeLoading) {
        fadeOut(m_pWaitBox);
    }
    switchUiState(kStateLogin);
    ReleaseCapture();
}

void CChooseCharacterModule::OnMessageCancel(CinWnd* messageBox) {
    if (!messageBox || (messageBox != m_pQuestionBox && messageBox != m_pWaitBox)) {
        return;
    }
    m_iBoxPurpose = kNoPurpose;
    ReleaseCapture();
}

void CChooseCharacterModule::Show(bool show) {
    fadeScreen(this, show);
    SetHint("");
    if (!show) {
        m_iBoxPurpose = kNoPurpose;
        ReleaseCapture();
    } else if (m_bResumeMode || m_bLeaveMode) {
        showAtOnce(m_apActions[kDelete], false);
    }
    for (CMessageBox* box : {m_pQuestionBox, m_pWaitBox}) {
        if (box) {
            TakeDown(box);
        }
    }
}
