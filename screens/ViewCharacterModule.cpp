/*
 * Builds a fixed character sheet under the menu's root and handles leaving it. The constructor
 * creates the windows once with constant texts, and Show then merely fades them. The back button
 * belongs to the options module, so a click is compared with the button reached through the
 * container, which also switches to the next screen.
 */
#include "screens/ViewCharacterModule.h"

#include "screens/CustomizeModule.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "ui/Button.h"

#include <iterator>

namespace {

constexpr float kStatLineHeight = 16.0f;
// The 17 sample lines split into nine on the left and eight on the right.
constexpr int kStatsPerColumn = 9;

// The sample lines of the statistics frame, in two columns.
const char* const kSampleStats[] = {
    "Level: 9999999\n",        "Experience: 9999999\n", "Strength: 9999999\n",     "Dexterity: 9999999\n",
    "Constitution: 9999999\n", "Perception: 9999999\n", "Intelligence: 9999999\n", "Willpower: 9999999\n",
    "Charisma: 9999999\n",     "Height: 9999999\n",     "Weight: 9999999\n",       "Load: 9999999\n",
    "Health: 9999999\n",       "Fatigue: 9999999\n",    "Fame: 9999999\n",         "Kills: 9999999\n",
    "Deaths: 9999999\n",
};

} // namespace

CViewCharacterModule::CViewCharacterModule(CCustomizeModule* container, CinWnd* menuRoot, float depth)
    : m_pContainer(container) {
    m_iModuleId = kModuleId;
    m_bVisible = false;
    m_pRootWnd = makeScreenRoot("CustomizeViewCharacterMainWnd", menuRoot, depth, this);
    if (!m_pRootWnd) {
        return;
    }
    addPageFrame(m_pRootWnd, "PlayerNameFrame", {10.0f, 10.0f, 422.0f, 40.0f}, "Name");
    addPageLabel(m_pRootWnd, "PlayerName", {20.0f, 25.0f, 400.0f, kStatLineHeight}, "Name: Sample\n");
    addPageFrame(m_pRootWnd, "PlayerStatsFrame", {10.0f, 55.0f, 422.0f, 170.0f}, "Statistics");
    for (int i = 0; i < static_cast<int>(std::size(kSampleStats)); ++i) {
        const float column = static_cast<float>(i / kStatsPerColumn) * 205.0f;
        const float row = static_cast<float>(i % kStatsPerColumn) * kStatLineHeight;
        addPageLabel(m_pRootWnd, "PlayerStat", {20.0f + column, 70.0f + row, 195.0f, kStatLineHeight},
                     kSampleStats[i]);
    }
    addPageFrame(m_pRootWnd, "PlayerDescriptionFrame", {10.0f, 230.0f, 422.0f, 80.0f}, "Description");
    addPageLabel(m_pRootWnd, "PlayerDescription", {20.0f, 245.0f, 400.0f, 60.0f}, "Description: Sample\n");
}

void CViewCharacterModule::Show(bool show) {
    fadeScreen(this, show);
}

void CViewCharacterModule::OnClick(CinWnd* widget) {
    COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    // A non-null options pointer implies a container, so the Select call below needs no check of
    // its own. Clicks on other widgets are ignored.
    if (widget && options && widget == options->GetBackButton()) {
        Show(false);
        m_pContainer->Select(CCustomizeModule::kChoiceScreen);
    }
}
