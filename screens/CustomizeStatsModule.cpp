/*
 * Shows twelve rows of statistics taken from the start parameters and the player's model, and
 * turns button clicks into changes of them. A click goes through FindButton to Change or
 * ChangeHeight, and Refresh then rewrites the texts from their sources, so the labels hold no
 * state that matters. m_afAdded uses the parameter numbers of the start parameters, 0 to 6 for
 * attributes and 7 to 13 for their experience, and records what was dealt here. It has to be reset
 * together with those parameters, or the split between own and added points no longer fits the
 * values.
 */
#include "screens/CustomizeStatsModule.h"

#include "logic/Model.h"
#include "net/PlayerLogic.h"
#include "screens/CustomizeModule.h"
#include "screens/CustomizeStartModule.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "ui/DescriptionTexts.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Row r starts at 65 + 15 * r: the height row (7) at 170 and the last row (11) at 230, which ends
// at 245, inside the outer frame that ends at 280.
constexpr float kStatsRowTop = 65.0f;
constexpr float kStatsRowHeight = 15.0f;
// Labels wrap at their width: the headers and the labels of the pools and load (whose values start
// further right) are wide enough for their texts in our fonts.
constexpr float kHeaderWidth = 150.0f;
constexpr float kLabelWidth = 70.0f;
constexpr float kPoolLabelWidth = 90.0f;
// Each row's texts side by side in our fonts: an attribute's value right of the longest label
// ("Percpeption"), its first button pair right of the widest value (two digits and ten added), the
// height text between its label and that pair, and the pools' values (three or four digits) left of the
// description frame.
constexpr float kAttributeValueLeft = 110.0f;
constexpr float kAttributeValueWidth = 36.0f;
constexpr float kHeightTextLeft = 80.0f;
constexpr float kHeightTextWidth = 60.0f;
constexpr float kPoolValueLeft = 130.0f;
constexpr float kPoolValueWidth = 30.0f;
// Indexed by pair, then sign. With buttons 20 wide the first pair ends at 192, left of the bar at
// 200, and the second starts at 330, right of the bar's end at 300.
constexpr float kButtonLeft[CCustomizeStatsModule::kPairs][CCustomizeStatsModule::kSigns] = {
    {148.0f, 172.0f}, {330.0f, 360.0f}};
constexpr PageRect kDescriptionFrameRect = {165.0f, 190.0f, 235.0f, 90.0f};
// Below the frame's caption.
constexpr PageRect kDescriptionRect = {170.0f, 200.0f, 225.0f, 75.0f};
const char* const kSignCaptions[CCustomizeStatsModule::kSigns] = {"+", "-"};
// Amounts without a sign; OnClick multiplies them by 1 or -1.
constexpr float kPairAmount[CCustomizeStatsModule::kPairs] = {1.0f, 10.0f};
// The first row of the model's pools and load.
constexpr int kPoolRow = 8;
const char* const kRowLabels[CCustomizeStatsModule::kRows] = {
    "Strength", "Dexterity", "Condition",        "Percpeption",    "Intellect", "Will",
    "Charisma", "Height",    "Phisical Fatigue", "Mental Fatigue", "Load",      "Health"};
// The description code of each row's label; none for the height.
const char* const kRowCodes[CCustomizeStatsModule::kRows] = {"#STR", "#DEX",  "#CON", "#PER", "#INT", "#WIL",
                                                             "#CHA", nullptr, "#PHY", "#MEN", "#LOA", "#HEA"};
const char* const kHeightTexts[CCustomizeStatsModule::kHeightClasses] = {"     - low -", "- normal -",
                                                                         "    - high -"};
// Indexed by the height class, in step with kHeightTexts.
constexpr float kHeightFactors[CCustomizeStatsModule::kHeightClasses] = {0.9f, 1.0f, 1.1f};
// Stands in the value labels until the first Refresh; the pool rows keep it as long as there is no
// player.
const char kUnrefreshed[] = "***";
const char kPointsLeftText[] = "There are still points to deal !!!";
// Why a +/- button changed nothing.
const char kNoStatPointsText[] = "No stat points left to deal.";
const char kNoExperienceText[] = "No experience percents left to deal.";
const char kExperienceShareText[] = "This attribute takes no more experience percents.";
const char kNothingDealtText[] = "Nothing was dealt there to take back.";
const char kDefaultDescription[] = "Default stats description";

void setText(CStaticText* label, const char* text) {
    if (label) {
        label->SetText(text, g_dwPanelTextColor);
    }
}

// One float in the format (the texts of this screen each show one or two numbers).
void setNumber(CStaticText* label, const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    setText(label, text);
}

float startParameter(int parameter) {
    // Without start parameters each value reads as 0, so Refresh still has something to show.
    return g_pStartRaceParameters ? g_pStartRaceParameters->Get(parameter) : 0.0f;
}

// The model's value of a pool or load row (8 to 11).
float poolValue(const Model& model, int row) {
    switch (row) {
    case kPoolRow:
        return model.m_PhysicalFatigue.Maximum();
    case kPoolRow + 1:
        return model.m_MentalFatigue.Maximum();
    case kPoolRow + 2:
        return model.m_Load.fTotal;
    default:
        // Meant for row 11, but any other row ends here too, so callers must pass 8 to 11 only.
        return model.m_Health.Maximum();
    }
}

// A text field of the model as a terminated text.
std::string terminatedText(const char* field, size_t size) {
    // strnlen stops at the field's size, so a name that fills its array without a terminator is
    // not read beyond the end.
    return std::string(field, strnlen(field, size));
}

} // namespace

CCustomizeStatsModule::CCustomizeStatsModule(CCustomizeModule* container, CinWnd* menuRoot, float depth)
    : CCreationScreen(container, kModuleId, "CustomizeStatsMainWnd", menuRoot, depth) {
    // With no root the window pointers stay null; setText and the tests on m_pFrame and
    // m_pDescription let the other methods run without them.
    if (!m_pRootWnd) {
        return;
    }
    m_pFrame = addPageFrame(m_pRootWnd, "StatsFrame", {30.0f, 40.0f, 370.0f, 240.0f}, "");
    m_apHeaders[0] = addPageLabel(m_pRootWnd, "Stats", {40.0f, 50.0f, kHeaderWidth, 15.0f}, "");
    m_apHeaders[1] = addPageLabel(m_pRootWnd, "Stats", {200.0f, 50.0f, kHeaderWidth, 15.0f}, "");
    for (int row = 0; row < kRows; ++row) {
        CreateRow(row);
    }
    addPageFrame(m_pRootWnd, "StatsFrame", kDescriptionFrameRect, "Statistics Description");
    m_pDescription = addPageTextBox(m_pRootWnd, "StatsDescription", kDescriptionRect);
    // Set through Describe and not directly on the box, so that m_Described holds the default and
    // Change can put it back after a refusal.
    Describe(kDefaultDescription);
}

// The label, the value (the height text on the height row), the bar and the buttons of a row.
void CCustomizeStatsModule::CreateRow(int row) {
    const float top = kStatsRowTop + kStatsRowHeight * static_cast<float>(row);
    const float labelWidth = row > kHeightRow ? kPoolLabelWidth : kLabelWidth;
    m_apLabels[row] = addPageLabel(m_pRootWnd, "Stats", {40.0f, top, labelWidth, 15.0f}, kRowLabels[row]);
    if (row == kHeightRow) {
        m_pHeightText =
            addPageLabel(m_pRootWnd, "Stats", {kHeightTextLeft, top, kHeightTextWidth, 15.0f}, "");
    } else if (row < kHeightRow) {
        m_apValues[row] = addPageLabel(m_pRootWnd, "Stats",
                                       {kAttributeValueLeft, top, kAttributeValueWidth, 15.0f}, kUnrefreshed);
    } else {
        m_apValues[row] =
            addPageLabel(m_pRootWnd, "Stats", {kPoolValueLeft, top, kPoolValueWidth, 15.0f}, kUnrefreshed);
    }
    // The pools and load have neither bar nor buttons. m_apBars and m_apButtons end at the height
    // row, so going on from here would write past them.
    if (row > kHeightRow) {
        return;
    }
    // The height row gets a bar label as well, which stays empty because Refresh fills bars for
    // the attributes only.
    m_apBars[row] = addPageLabel(m_pRootWnd, "Stats", {200.0f, top, 100.0f, 15.0f}, "");
    // Height has one pair, so its second pair of button pointers stays null.
    const int pairs = row == kHeightRow ? 1 : kPairs;
    for (int pair = 0; pair < pairs; ++pair) {
        for (int sign = 0; sign < kSigns; ++sign) {
            m_apButtons[row][pair][sign] =
                addPageButton(m_pRootWnd, "ModifyStats", {kButtonLeft[pair][sign], top, 20.0f, 10.0f},
                              kSignCaptions[sign], CButton::kPushButton);
        }
    }
}

float CCustomizeStatsModule::GetAdded(int parameter) const {
    return parameter >= 0 && parameter < CStartRaceParameters::kParameters ? m_afAdded[parameter] : 0.0f;
}

CTextButton* CCustomizeStatsModule::GetButton(int row, int pair, int sign) const {
    const bool inside =
        row >= 0 && row <= kHeightRow && pair >= 0 && pair < kPairs && sign >= 0 && sign < kSigns;
    return inside ? m_apButtons[row][pair][sign] : nullptr;
}

CStaticText* CCustomizeStatsModule::GetLabel(int row) const {
    return row >= 0 && row < kRows ? m_apLabels[row] : nullptr;
}

CStaticText* CCustomizeStatsModule::GetValue(int row) const {
    return row >= 0 && row < kRows ? m_apValues[row] : nullptr;
}

CStaticText* CCustomizeStatsModule::GetBar(int row) const {
    return row >= 0 && row <= kHeightRow ? m_apBars[row] : nullptr;
}

CStaticText* CCustomizeStatsModule::GetHeader(int header) const {
    return header == 0 || header == 1 ? m_apHeaders[header] : nullptr;
}

// Leaving takes Finish's refusal away with the screen.
void CCustomizeStatsModule::Show(bool show) {
    fadeScreen(this, show);
    if (show) {
        Refresh();
    } else if (CCustomizeStartModule* names = m_pContainer ? m_pContainer->GetStartScreen() : nullptr) {
        names->HideError();
    }
}

// One cell stands for 150 / 30 = 5 points and fractions are cut. A value of 52 with 20 added fills
// 10 cells: (52 - 20) / 5 = 6.4 makes the first 6 "|", the next 4 are "!" and the last 20 stay
// dots.
std::string CCustomizeStatsModule::BarText(float value, float added) {
    std::string bar(kBarCells + 2, '.');
    bar.front() = '[';
    bar.back() = ']';
    // Written as negated comparisons so that a NaN, which fails every comparison, also gives the
    // empty bar instead of reaching the casts below.
    if (!(value >= 0.0f) || !(added >= 0.0f)) {
        return bar;
    }
    // Capped before the cast, so a value above 150 fills the 30 cells and does not overwrite the
    // closing bracket.
    const float filled = std::min(value / kBarScale * kBarCells, static_cast<float>(kBarCells));
    const int cells = static_cast<int>(filled);
    const float own = std::min((value - added) / kBarScale * kBarCells, static_cast<float>(kBarCells));
    // An added part larger than the value makes this negative; it then counts as no own cells and
    // the filled ones are all "!".
    const int ownCells = own > 0.0f ? static_cast<int>(own) : 0;
    for (int cell = 1; cell <= cells; ++cell) {
        bar[static_cast<size_t>(cell)] = cell <= ownCells ? '|' : '!';
    }
    return bar;
}

void CCustomizeStatsModule::Refresh() {
    for (int row = 0; row < kAttributes; ++row) {
        const float value = startParameter(row);
        char text[64];
        // Shows the value without this screen's part, then that part: a parameter of 15 with 3
        // added reads "12+3".
        std::snprintf(text, sizeof text, "%2.0f+%.0f", static_cast<double>(value - m_afAdded[row]),
                      static_cast<double>(m_afAdded[row]));
        setText(m_apValues[row], text);
        // An attribute's experience lies seven parameters further on: Will, row 5, has parameter
        // 12.
        const int experience = kAttributes + row;
        setText(m_apBars[row], BarText(startParameter(experience), m_afAdded[experience]).c_str());
    }
    setText(m_pHeightText, kHeightTexts[m_iHeightClass]);
    Model* player = g_pPlayer;
    if (player) {
        // Written before the pool values are read below, so that a maximum that depends on the
        // height is read for the class chosen now.
        player->m_fHeightFactor = kHeightFactors[m_iHeightClass];
        for (int row = kPoolRow; row < kRows; ++row) {
            setNumber(m_apValues[row], "%2.0f", poolValue(*player, row));
        }
    }
    const CStartRaceParameters* start = g_pStartRaceParameters;
    setNumber(m_apHeaders[0], "Stat points to deal: %3.0f", start ? start->fAttributePointsLeft : 0.0f);
    setNumber(m_apHeaders[1], "Exp percents to deal: %3.0f", start ? start->fWeightPointsLeft : 0.0f);
    if (m_pFrame && player) {
        const std::string title = terminatedText(player->m_szName, sizeof player->m_szName) + " " +
                                  terminatedText(player->m_szTitle, sizeof player->m_szTitle) +
                                  ": Statistics";
        m_pFrame->SetTitle(title.c_str());
    }
}

void CCustomizeStatsModule::ResetChoices() {
    // Only this screen's own record is reset. The start parameters are left alone, and the texts
    // change at the next Refresh.
    m_iHeightClass = kNormalHeight;
    std::fill(std::begin(m_afAdded), std::end(m_afAdded), 0.0f);
}

void CCustomizeStatsModule::OnPress(CinWnd* widget) {
    for (int row = 0; row < kRows; ++row) {
        // The null test keeps a null widget from matching a label that was not created. The height
        // label has no code, so pressing it leaves the box as it is.
        if (!widget || widget != m_apLabels[row] || !kRowCodes[row]) {
            continue;
        }
        std::string description;
        findStatDescription(kRowCodes[row], &description);
        Describe(description.c_str());
        return;
    }
}

// The outputs are written only on a match. The height row's unused pair holds null, so a null
// widget would match it; OnClick rejects null before calling.
bool CCustomizeStatsModule::FindButton(const CinWnd* widget, int* row, int* pair, int* sign) const {
    for (int r = 0; r <= kHeightRow; ++r) {
        for (int p = 0; p < kPairs; ++p) {
            for (int s = 0; s < kSigns; ++s) {
                if (widget == m_apButtons[r][p][s]) {
                    *row = r;
                    *pair = p;
                    *sign = s;
                    return true;
                }
            }
        }
    }
    return false;
}

void CCustomizeStatsModule::OnClick(CinWnd* widget) {
    if (!widget) {
        return;
    }
    int row = 0;
    int pair = 0;
    int sign = 0;
    if (FindButton(widget, &row, &pair, &sign)) {
        const int step = sign == kPlus ? 1 : -1;
        if (row == kHeightRow) {
            ChangeHeight(step);
        } else {
            // The first pair changes the attribute, the second its experience: the minus button of
            // the second pair on Dexterity (row 1) calls Change(8, -10).
            Change(pair == kAttributePair ? row : kAttributes + row,
                   kPairAmount[pair] * static_cast<float>(step));
        }
        // Runs after a refused change as well. Refresh does not touch the description box, so the
        // reason for the refusal stays readable.
        Refresh();
        return;
    }
    const COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    if (!options) {
        return;
    }
    if (widget == options->GetBackButton()) {
        GoTo(CCustomizeModule::kStartScreen);
    } else if (widget == options->GetCancelButton()) {
        GoTo(CCustomizeModule::kChoiceScreen);
        // Cancel sets the global stage back to the character choice as well, which the back button
        // does not do.
        g_iStartInforamtionsStatus = CCustomizeModule::kStageCharacterChoice;
    } else if (widget == options->GetFinishButton()) {
        Finish();
    }
}

// The start parameters decide; what they took counts as added (never below 0).
void CCustomizeStatsModule::Change(int parameter, float amount) {
    if (!g_pStartRaceParameters) {
        return;
    }
    // Adjust decides alone whether the change is made, so comparing the value before and after is
    // how a refusal is noticed here.
    const float before = g_pStartRaceParameters->Get(parameter);
    g_pStartRaceParameters->Adjust(parameter, amount);
    if (g_pStartRaceParameters->Get(parameter) != before) {
        // Counts the amount asked for, not the difference measured, so the record is exact as long
        // as Adjust takes a change whole or not at all.
        m_afAdded[parameter] = std::max(m_afAdded[parameter] + amount, 0.0f);
        if (m_bRefusalShown && m_pDescription) {
            m_pDescription->SetText(m_Described.c_str());
        }
        m_bRefusalShown = false;
        return;
    }
    SayWhyRefused(parameter, amount);
}

// A label's description or the default (an empty text empties the box).
void CCustomizeStatsModule::Describe(const char* text) {
    m_Described = text;
    // Ends a refusal on show, so the next successful change has no reason to replace this text.
    m_bRefusalShown = false;
    if (m_pDescription) {
        m_pDescription->SetText(text);
    }
}

void CCustomizeStatsModule::SayWhyRefused(int parameter, float amount) {
    // Needs the start parameters to exist; Change, the caller, has tested that already.
    const CStartRaceParameters& start = *g_pStartRaceParameters;
    const char* why = nullptr;
    if (amount < 0.0f) {
        // A refused decrease where something had been dealt gets no text, and the box keeps what
        // it shows.
        why = m_afAdded[parameter] <= 0.0f ? kNothingDealtText : nullptr;
    } else if (parameter < kAttributes) {
        why = start.fAttributePointsLeft < amount ? kNoStatPointsText : nullptr;
    } else {
        // The pool is tested first: asking for 10 with 5 left reports an empty pool, while asking
        // for 10 with 40 left can only have failed on the attribute's own share.
        why = start.fWeightPointsLeft < amount ? kNoExperienceText : kExperienceShareText;
    }
    if (why && m_pDescription) {
        m_pDescription->SetText(why);
        m_bRefusalShown = true;
    }
}

void CCustomizeStatsModule::ChangeHeight(int step) {
    // A step beyond either end keeps the class: from high, 2 + 1 = 3 is cut back to 2, without a
    // message.
    m_iHeightClass = std::clamp(m_iHeightClass + step, 0, kHeightClasses - 1);
}

void CCustomizeStatsModule::Finish() {
    const CStartRaceParameters* start = g_pStartRaceParameters;
    // Both pools count together: 3 stat points and 20 percents give 23 and refuse the finish. With
    // no start parameters nothing counts as left.
    const float left = start ? start->fAttributePointsLeft + start->fWeightPointsLeft : 0.0f;
    if (left != 0.0f) {
        // m_pContainer needs no test here, because OnClick gets to Finish only after reading the
        // options through it.
        if (CCustomizeStartModule* names = m_pContainer->GetStartScreen()) {
            names->ShowError(kPointsLeftText);
        }
        return;
    }
    GoTo(CCustomizeModule::kChoiceScreen);
    // The one path here that asks for the character to be stored; back and cancel leave without
    // it.
    m_pContainer->RequestStore();
}
