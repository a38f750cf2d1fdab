/*
 * Lets the player name the new character and set its looks, writing straight into the global
 * player model. Clicks on the head, variant and colour buttons change nibbles of the model's
 * appearance bytes and then call ApplyStartParameters, while the typed texts are copied only when
 * the player goes on or back. Show must run before the variant buttons are used, since it fits the
 * rows to the race and sets g_pRaceImage, whose layers limit the variants. Next makes its checks
 * in turn, and the first one that fails puts its text in the error window and keeps the screen
 * open.
 */
#include "screens/CustomizeStartModule.h"

#include "engine/Log.h"
#include "engine/PsdImage.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/StartRaceParameters.h"
#include "logic/WorldLogic.h"
#include "models/LoginScene.h"
#include "net/CharacterNames.h"
#include "net/PlayerLogic.h"
#include "platform/sys/SysClock.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "ui/EditBox.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kErrorFontSize = -11;
constexpr float kErrorDepth = 0.1f;
constexpr int kErrorFadeDelay = 250;
constexpr PageRect kErrorRect = {120.0f, 145.0f, 220.0f, 50.0f};
constexpr int kDescriptionBoxLength = 256;
constexpr float kFaceRowTop = 125.0f;
constexpr float kFaceRowHeight = 15.0f;
// The rows' labels begin where the frame's other texts do, clear of its edge, and reach to the first
// button; the two button columns stand right of the longest label ("Moustache" in our fonts), each
// under its heading.
constexpr PageRect kRowLabelRect = {40.0f, 0.0f, 75.0f, 15.0f};
constexpr float kRowButtonLeft[CCustomizeStartModule::kRowButtons] = {115.0f, 145.0f, 185.0f, 215.0f};
constexpr PageRect kTypeHeaderRect = {130.0f, 110.0f, 60.0f, 15.0f};
constexpr PageRect kColourHeaderRect = {200.0f, 110.0f, 50.0f, 15.0f};
const char* const kRowButtonCaptions[CCustomizeStartModule::kRowButtons] = {"<", ">", "<", ">"};
// The mask of the low four bits. ChangeColour also adds it as a step of minus one modulo 16.
constexpr int kNibble = 15;
constexpr int kRaceRows = 4;
constexpr int kRaceLabels = 5;
// Labels 1 to 5 of the appearance slots of races 0 to 3; other races have none.
const char* const kSlotLabels[kRaceRows][kRaceLabels] = {
    {"Tattoo 1", "Tattoo 2", "Tattoo 3", "Tattoo 4", "Tattoo 5"},
    {"Eyebrow", "Moustache", "Beard", "Hair", "Scar 1"},
    {"", "", "", "", ""},
    {"Eyebrow", "Lips", "Hair", "Scar 1", "Scar 2"},
};
// Texts the row labels carry from construction until ShowRace writes those of the race.
const char* const kFirstRowLabels[CCustomizeStartModule::kRows] = {"Slot_1", "Slot_2", "Slot_3", "Slot_4"};
const char kEmptyName[] = "Please enter your name.";
const char kBadName[] = "Your name is unacceptable.";
const char kBadTitle[] = "Your title is unacceptable.";
const char kOwnNameFailed[] = "****\nCorrectWord but ChangeNameAndNick Failed!!!\n";

// Which of the rows' windows a race shows: the colour buttons of rows 0 and 2, those of rows 1 and 3,
// and the variant buttons and label of row 3.
struct RaceLook {
    bool evenColours;
    bool oddColours;
    bool lastRow;
};

// Race 3 keeps the colours of rows 0 and 2 and loses the variant buttons and label of row 3; race
// 0 has no colours at all. A race of -1, used when there is no player, takes the default and shows
// everything.
RaceLook raceLook(int race) {
    switch (race) {
    case 0:
        return {false, false, true};
    case 3:
        return {true, false, false};
    default:
        return {true, true, true};
    }
}

// Only the race is checked here, so the caller must keep the label within 0 to 4; ShowRace passes
// its row, 0 to 3.
const char* slotLabel(int race, int label) {
    return race >= 0 && race < kRaceRows ? kSlotLabels[race][label] : "";
}

// Accepts unaccented Latin letters only: "Anna2" fails at the digit, and a space or an accented
// letter fails too. An empty text passes, so Next tests for that first.
bool lettersOnly(const char* text) {
    for (const char* c = text; *c; ++c) {
        const bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z');
        if (!letter) {
            return false;
        }
    }
    return true;
}

// The names-check word list of the local player's world logic, or null.
const CharacterNames* characterNames() {
    const WorldLogic* logic = g_pPlayer ? g_pPlayer->m_pOwner : nullptr;
    return logic ? dynamic_cast<const CharacterNames*>(logic->m_pCharacterNames) : nullptr;
}

// A missing box reads as an empty text, never null, so callers may look at the first character
// directly.
const char* textOf(const CEditBox* box) {
    return box ? box->Text() : "";
}

void focus(CEditBox* box) {
    if (box) {
        box->Activate();
    }
}

void unfocus(CEditBox* box) {
    if (box) {
        box->Deactivate();
    }
}

// An editable box that keeps the typed case, of at most `length` characters, in the panel text colour.
CEditBox* addTypedBox(CinWnd* root, const char* name, const PageRect& rect, int length) {
    CEditBox* box = addPageTextBox(root, name, rect);
    box->SetEditable(true);
    box->SetKeepCase(true);
    box->SetMaxLength(length);
    // A null text empties the box, as ClearBoxes does later.
    box->SetText(nullptr);
    return box;
}

} // namespace

CCustomizeStartModule::CCustomizeStartModule(CCustomizeModule* container, CinWnd* menuRoot, float depth)
    : CCreationScreen(container, kModuleId, "CustomizeStartMainWnd", menuRoot, depth) {
    if (!m_pRootWnd) {
        return;
    }
    CreateWindows(menuRoot);
}

// The windows go on the screen's own root; menuRoot is passed on for the error window alone, which
// has to lie outside that root.
void CCustomizeStartModule::CreateWindows(CinWnd* menuRoot) {
    addPageFrame(m_pRootWnd, "NameAndTitleFrame", {30.0f, 40.0f, 220.0f, 50.0f}, "Name:");
    m_pNameLabel = addPageLabel(m_pRootWnd, "Title:", {40.0f, 50.0f, 80.0f, 25.0f}, "Name:");
    m_pNameBox = addTypedBox(m_pRootWnd, "PlayerName", {80.0f, 50.0f, 180.0f, 20.0f}, kNameLength);
    m_pTitleLabel = addPageLabel(m_pRootWnd, "Title:", {40.0f, 65.0f, 80.0f, 25.0f}, "Title:");
    m_pTitleBox = addTypedBox(m_pRootWnd, "PlayerTitle", {80.0f, 65.0f, 170.0f, 40.0f}, kTitleLength);
    // The two links make a ring, name to title and back to name; the description box is not part
    // of it.
    m_pNameBox->SetNextEditBox(m_pTitleBox);
    m_pTitleBox->SetNextEditBox(m_pNameBox);
    addPageFrame(m_pRootWnd, "CustomizeFaceFrame", {30.0f, 100.0f, 220.0f, 90.0f}, "CustomizeFace");
    m_apHeaders[kTypeColumn] = addPageTextBox(m_pRootWnd, "Type", kTypeHeaderRect);
    m_apHeaders[kTypeColumn]->SetText("Type");
    m_apHeaders[kColourColumn] = addPageTextBox(m_pRootWnd, "Color", kColourHeaderRect);
    m_apHeaders[kColourColumn]->SetText("Color");
    for (int row = 0; row < kRows; ++row) {
        // The rows start at 125, 140, 155 and 170, so the last ends at 185, inside the frame's
        // lower edge at 190.
        const float top = kFaceRowTop + kFaceRowHeight * static_cast<float>(row);
        m_apRowLabels[row] = addPageTextBox(
            m_pRootWnd, "Slot", {kRowLabelRect.x, top, kRowLabelRect.width, kRowLabelRect.height});
        m_apRowLabels[row]->SetText(kFirstRowLabels[row]);
        for (int button = 0; button < kRowButtons; ++button) {
            // The buttons all carry the same window name, so OnClick tells them apart by pointer
            // through this array.
            m_apRowButtons[row][button] =
                addPageButton(m_pRootWnd, "ChooseCreatureButton", {kRowButtonLeft[button], top, 20.0f, 10.0f},
                              kRowButtonCaptions[button], CButton::kPushButton);
        }
    }
    addPageFrame(m_pRootWnd, "PlayerDescriptionFrame", {30.0f, 200.0f, 220.0f, 80.0f}, "Player Description");
    m_pDescriptionBox =
        addTypedBox(m_pRootWnd, "PlayerDescription", {40.0f, 210.0f, 205.0f, 70.0f}, kDescriptionBoxLength);
    m_pDescriptionBox->SetFontFlags(0);
    CreateErrorWindow(menuRoot);
}

// On the menu's root but among the UI manager's screens (the menu root's child without one), in front of
// the creation screens; it takes no press.
void CCustomizeStartModule::CreateErrorWindow(CinWnd* menuRoot) {
    m_pError =
        new CTextButton("IncorrectNameWnd", kErrorRect.x, kErrorRect.y, kErrorRect.width, kErrorRect.height,
                        menuRoot->GetDevice(), "Arial", kErrorFontSize, 0, menuRoot, this);
    m_pError->SetDevice(menuRoot->GetDevice());
    m_pError->SetDepth(kErrorDepth);
    m_pError->SetFadeDelay(kErrorFadeDelay);
    m_pError->SetMode(CTextButton::kInactive);
    m_pError->Show(false, false, CinWnd::kNow);
    if (g_pUI) {
        g_pUI->AddWindow(m_pError);
    } else {
        menuRoot->AddChild(m_pError);
    }
}

CEditBox* CCustomizeStartModule::GetRowLabel(int row) const {
    return row >= 0 && row < kRows ? m_apRowLabels[row] : nullptr;
}

CEditBox* CCustomizeStartModule::GetHeader(int column) const {
    return column >= 0 && column < kColumns ? m_apHeaders[column] : nullptr;
}

// An index outside the table gives null, for example row 4 or button -1.
CTextButton* CCustomizeStartModule::GetRowButton(int row, int button) const {
    return row >= 0 && row < kRows && button >= 0 && button < kRowButtons ? m_apRowButtons[row][button]
                                                                          : nullptr;
}

void CCustomizeStartModule::Show(bool show) {
    fadeScreen(this, show);
    if (!show) {
        HideError();
        return;
    }
    resetSelectionColorFade();
    focus(m_pNameBox);
    // Without a player the race is -1: the labels go blank, every row button shows and the race
    // image stays as it was.
    const int race = g_pPlayer ? g_pPlayer->m_iType : -1;
    ShowRace(race);
}

// The row labels of the race, the rows' buttons it has (the root's fade showed every child) and its
// race image.
void CCustomizeStartModule::ShowRace(int race) {
    for (int row = 0; row < kRows; ++row) {
        if (m_apRowLabels[row]) {
            m_apRowLabels[row]->SetText(slotLabel(race, row));
        }
    }
    const RaceLook look = raceLook(race);
    for (int row = 0; row < kRows; ++row) {
        // For race 3 this keeps the colour buttons of rows 0 and 2 and hides those of rows 1 and
        // 3.
        const bool colours = row % 2 == 0 ? look.evenColours : look.oddColours;
        showAtOnce(m_apRowButtons[row][kColourUp], colours);
        showAtOnce(m_apRowButtons[row][kColourDown], colours);
    }
    // A race without colour buttons (its slots take no tint) has no colour column to head.
    showAtOnce(m_apHeaders[kColourColumn], look.evenColours || look.oddColours);
    const int last = kRows - 1;
    // The casts give the list one element type; buttons and labels are different classes and the
    // loop's type could not be deduced from a mix.
    for (CinWnd* window : {static_cast<CinWnd*>(m_apRowButtons[last][kVariantBack]),
                           static_cast<CinWnd*>(m_apRowButtons[last][kVariantForward]),
                           static_cast<CinWnd*>(m_apRowLabels[last])}) {
        showAtOnce(window, look.lastRow);
    }
    if (race >= 0) {
        // Only the address is kept, so the image must outlive its use here. ChangeVariant counts
        // this image's layers to know how many variants a slot has.
        g_pRaceImage = &creationRaceImageFor(race);
    }
}

void CCustomizeStartModule::OnPress(CinWnd* widget) {
    if (!widget) {
        return;
    }
    if (widget == m_pNameLabel) {
        focus(m_pNameBox);
    } else if (widget == m_pTitleLabel) {
        focus(m_pTitleBox);
    }
}

void CCustomizeStartModule::OnClick(CinWnd* widget) {
    if (!widget) {
        return;
    }
    // The row buttons are looked up first and need no container; the menu's buttons below can only
    // be recognised through its options.
    for (int row = 0; row < kRows; ++row) {
        for (int button = 0; button < kRowButtons; ++button) {
            if (widget == m_apRowButtons[row][button]) {
                ClickRowButton(row, button);
                return;
            }
        }
    }
    const COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    if (!options) {
        return;
    }
    if (widget == options->GetNextButton()) {
        Next();
    } else if (widget == options->GetBackButton()) {
        Back();
    } else if (widget == options->GetCancelButton()) {
        Cancel();
    } else if (widget == options->GetArrow(0) || widget == options->GetArrow(1)) {
        // In both pairs the first arrow steps forward and the second back.
        ChangeHead(widget == options->GetArrow(0) ? 1 : -1);
    } else if (widget == options->GetArrow(2) || widget == options->GetArrow(3)) {
        ChangeVariant(1, widget == options->GetArrow(2) ? 1 : -1);
    }
}

void CCustomizeStartModule::ClickRowButton(int row, int button) {
    switch (button) {
    case kVariantBack:
    case kVariantForward:
        // Row 3, for example, changes the variant of slot 5 in appearance byte 6, while its colour
        // buttons change slot 4 in byte 5.
        ChangeVariant(row + 2, button == kVariantForward ? 1 : -1);
        break;
    case kColourUp:
    case kColourDown:
        ChangeColour(row + 1, button == kColourUp ? 1 : -1);
        break;
    default:
        break;
    }
}

void CCustomizeStartModule::ShowError(const char* text) {
    if (!m_pError) {
        return;
    }
    m_pError->SetText(text);
    fadeIn(m_pError);
    // Taken anew at each refusal, so a second error counts its time from its own appearance and
    // not from the first one's.
    m_dwErrorTime = timeGetTime();
}

void CCustomizeStartModule::HideError() {
    showAtOnce(m_pError, false);
}

void CCustomizeStartModule::Refuse(const char* text, CEditBox* box) {
    ShowError(text);
    focus(box);
}

// The name and the title checked in turn; the model keeps what was copied before a refusal.
void CCustomizeStartModule::Next() {
    Model* player = g_pPlayer;
    if (!player) {
        return;
    }
    // Tested before anything is copied, so an empty box leaves the model's earlier name in place.
    if (textOf(m_pNameBox)[0] == '\0') {
        Refuse(kEmptyName, m_pNameBox);
        return;
    }
    // The size counts the terminating zero: 15 characters and the zero make 16. The checks that
    // follow read the model's copy, not the box.
    copyBounded(player->m_szName, textOf(m_pNameBox), kNameLength + 1);
    // Comes before the title is copied, so a refusal here leaves the model's title as it was.
    if (!lettersOnly(player->m_szName)) {
        Refuse(kBadName, m_pNameBox);
        return;
    }
    copyBounded(player->m_szTitle, textOf(m_pTitleBox), kTitleLength + 1);
    const CharacterNames* names = characterNames();
    // A result of 0 means the text is refused. Without a word list, names is null and these checks
    // are skipped.
    if (names && names->CheckText(player->m_szName) == 0) {
        Refuse(kBadName, m_pNameBox);
        return;
    }
    if (names && names->CheckText(player->m_szTitle) == 0) {
        Refuse(kBadTitle, m_pTitleBox);
        return;
    }
    // Here a result other than 0 is the failure, the reverse of CheckText. It is only logged and
    // the player still goes on.
    if (names && names->CheckOwnName() != 0) {
        logDebug("%s", kOwnNameFailed);
    }
    unfocus(m_pDescriptionBox);
    unfocus(m_pTitleBox);
    unfocus(m_pNameBox);
    // Reached only once the name and title have passed, so a refusal leaves the model's
    // description unchanged.
    copyBounded(player->m_szDescription, textOf(m_pDescriptionBox), kDescriptionLength + 1);
    GoTo(CCustomizeModule::kStatsScreen);
}

// What was typed kept unchecked, whole fields at most (each terminated).
void CCustomizeStartModule::Back() {
    if (Model* player = g_pPlayer) {
        copyBounded(player->m_szName, textOf(m_pNameBox), static_cast<int>(sizeof(player->m_szName)));
        // The bound of 32 is wider than the 18 used by Next, but the box takes at most 17
        // characters, so both keep the same text.
        copyBounded(player->m_szTitle, textOf(m_pTitleBox), kBackTitleLength + 1);
    }
    unfocus(m_pNameBox);
    unfocus(m_pTitleBox);
    GoTo(CCustomizeModule::kRaceScreen);
}

// Copies nothing from the boxes, and sets the start-up stage back to the character choice along
// with the screen.
void CCustomizeStartModule::Cancel() {
    GoTo(CCustomizeModule::kChoiceScreen);
    g_iStartInforamtionsStatus = CCustomizeModule::kStageCharacterChoice;
}

void CCustomizeStartModule::ChangeHead(int direction) {
    if (!g_pPlayer) {
        return;
    }
    const Race* race = raceOfType(g_pPlayer->m_iType);
    uint8_t& byte = g_pPlayer->m_Appearance.aBytes[0];
    // The head is the high nibble of byte 0 and the low nibble is kept: if head 2 steps to 3, 0x25
    // becomes 0x35. An unknown race gives a count of 0.
    const int head = StepChoice(byte >> 4, race ? race->m_iHeadCount : 0, direction);
    byte = static_cast<uint8_t>((byte & kNibble) | ((head & kNibble) << 4));
    ApplyStartParameters();
}

void CCustomizeStartModule::ChangeVariant(int slot, int direction) {
    if (!g_pPlayer) {
        return;
    }
    // Slot 3, for example, counts the layers under "slot3" and changes byte 4. Without a race
    // image the count is 0.
    const std::string prefix = "slot" + std::to_string(slot);
    const int count = g_pRaceImage ? g_pRaceImage->CountLayers(prefix.c_str()) : 0;
    uint8_t& byte = g_pPlayer->m_Appearance.aBytes[slot + 1];
    const int variant = StepChoice(byte & kNibble, count, direction);
    // Replaces the low nibble and keeps the colour above it: variant 1 stepping to 2 turns 0x41
    // into 0x42.
    byte = static_cast<uint8_t>((byte & ~kNibble) | (variant & kNibble));
    ApplyStartParameters();
}

// The first colour button raises the colour, 15 wrapping to 0; the second lowers it, 0 wrapping to 15.
void CCustomizeStartModule::ChangeColour(int slot, int direction) {
    if (!g_pPlayer) {
        return;
    }
    uint8_t& byte = g_pPlayer->m_Appearance.aBytes[slot + 1];
    // Adding 15 and masking steps down by one without going negative: 9 + 15 = 24, which masks to
    // 8, so 0x92 becomes 0x82. All 16 values are allowed, so no layer count is needed.
    const int colour = ((byte >> 4) + (direction > 0 ? 1 : kNibble)) & kNibble;
    byte = static_cast<uint8_t>((byte & kNibble) | (colour << 4));
    ApplyStartParameters();
}

void CCustomizeStartModule::ClearBoxes() {
    // Empties the boxes alone; the texts already copied into the model are not touched here. The
    // boxes are null when the screen was made without a root.
    for (CEditBox* box : {m_pDescriptionBox, m_pNameBox, m_pTitleBox}) {
        if (box) {
            box->SetText(nullptr);
        }
    }
}
