/*
 * Runs the race step of character creation on the local player's model. Clicks handed on by the
 * container are matched against the menu's buttons, and each match either moves to another screen
 * or changes the model: its race in m_iType, or its skin in the first appearance byte. The module
 * keeps the race in m_iRace as well, takes it afresh from the model at each showing and lets the
 * displayed text follow it.
 */
#include "screens/RaceDescriptionModule.h"

#include "engine/PsdImage.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/StartRaceParameters.h"
#include "models/LoginScene.h"
#include "net/PlayerLogic.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/TextButton.h"

#include <cstring>

namespace {

// The skin's share of appearance byte 0; a skin change keeps the other four bits.
constexpr uint8_t kSkinBits = 0x0F;

void reloadStartParameters() {
    if (g_pStartRaceParameters) {
        g_pStartRaceParameters->Reload();
    }
}

} // namespace

CRaceDescriptionModule::CRaceDescriptionModule(CCustomizeModule* container, CinWnd* menuRoot, float depth)
    : CCreationScreen(container, kModuleId, "CustomizeStartMainWnd", menuRoot, depth) {
    // Without a root there is nothing to hold the text box and frame, so both pointers stay null;
    // ShowRaceText allows for that.
    if (!m_pRootWnd) {
        return;
    }
    m_pDescription = addPageTextBox(m_pRootWnd, "RaceDescription", {40.0f, 50.0f, 210.0f, 225.0f});
    m_pFrame = addPageFrame(m_pRootWnd, "DescriptionFrame", {30.0f, 40.0f, 220.0f, 240.0f}, "RaceInfo");
}

void CRaceDescriptionModule::Show(bool show) {
    fadeScreen(this, show);
    if (!show) {
        return;
    }
    m_iRace = g_pPlayer ? g_pPlayer->m_iType : -1;
    ShowRaceText();
    resetSelectionColorFade();
}

void CRaceDescriptionModule::ShowRaceText() {
    const Race* race = raceOfType(m_iRace);
    if (m_pDescription) {
        m_pDescription->SetText(race ? race->Text() : nullptr);
    }
}

// Reading clears the flag, so a race change is reported to one caller only; a second reader would
// miss it.
bool CRaceDescriptionModule::TakeModelChanged() {
    const bool changed = m_bModelChanged;
    m_bModelChanged = false;
    return changed;
}

void CRaceDescriptionModule::OnClick(CinWnd* widget) {
    COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    if (!widget || !options) {
        return;
    }
    if (widget == options->GetNextButton()) {
        GoTo(CCustomizeModule::kStartScreen);
        ApplyStartParameters();
    } else if (widget == options->GetBackButton() || widget == options->GetCancelButton()) {
        reloadStartParameters();
        GoTo(CCustomizeModule::kChoiceScreen);
        g_iStartInforamtionsStatus = CCustomizeModule::kStageCharacterChoice;
    } else if (widget == options->GetArrow(0) || widget == options->GetArrow(1)) {
        // The even arrow of each pair steps forward, the odd one back.
        ChangeRace(widget == options->GetArrow(0) ? 1 : -1);
    } else if (widget == options->GetArrow(2) || widget == options->GetArrow(3)) {
        ChangeSkin(widget == options->GetArrow(2) ? 1 : -1);
    }
}

// At most one round of the sixteen player races is searched: with no race at all the search ends.
int CRaceDescriptionModule::NextRace(int race, int direction) {
    // The double remainder brings negative numbers into 0 to 15 too: -1 becomes -1 + 16 = 15, so a
    // step forward from "no race" tries 0 first. Step 16 comes back to the start itself, so a lone
    // race is found again.
    const int start = ((race % kRaces) + kRaces) % kRaces;
    for (int step = 1; step <= kRaces; ++step) {
        const int candidate = ((start + direction * step) % kRaces + kRaces) % kRaces;
        if (g_apRaces[candidate]) {
            return candidate;
        }
    }
    return -1;
}

int CRaceDescriptionModule::SkinCount(int race) {
    return race == 1 ? 4 : 3;
}

// A new race: every appearance choice goes, the race's start parameters and image come.
void CRaceDescriptionModule::ChangeRace(int direction) {
    m_bModelChanged = true;
    if (m_pContainer) {
        m_pContainer->reset();
    }
    if (g_pPlayer) {
        std::memset(g_pPlayer->m_Appearance.aBytes, 0, sizeof g_pPlayer->m_Appearance.aBytes);
    }
    const int next = NextRace(m_iRace, direction);
    // When nothing is found m_iRace keeps its value; if that is -1, the model's type and the race
    // image are left alone.
    if (next >= 0) {
        m_iRace = next;
    }
    if (g_pPlayer && m_iRace >= 0) {
        g_pPlayer->m_iType = m_iRace;
    }
    reloadStartParameters();
    if (m_iRace >= 0) {
        g_pRaceImage = &creationRaceImageFor(m_iRace);
    }
    ShowRaceText();
}

void CRaceDescriptionModule::ChangeSkin(int direction) {
    if (!g_pPlayer) {
        return;
    }
    uint8_t& byte = g_pPlayer->m_Appearance.aBytes[0];
    const int count = SkinCount(g_pPlayer->m_iType);
    const int next = StepChoice(byte & kSkinBits, count, direction);
    // Only the low bits are replaced: byte 0x52 with next skin 1 becomes 0x50 | 1 = 0x51. The
    // choice must stay within 0 to 15, or it would spill into the upper bits.
    byte = static_cast<uint8_t>((byte & ~kSkinBits) | next);
    ApplyStartParameters();
}
