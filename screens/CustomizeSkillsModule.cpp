/*
 * Deals the race's skills out into an owned and an available list and keeps the player's picks.
 * The ids in m_Chosen are the record of those picks; the lists are only a view, cleared and
 * rebuilt from m_Chosen, the current category and the global start parameters. A press on a
 * category button or a marked icon changes the category or m_Chosen and then calls Refill, which
 * also rewrites the count of picks left. The menu's finish, back and cancel reach OnClick through
 * the container and leave the screen by GoTo.
 */
#include "screens/CustomizeSkillsModule.h"

#include "logic/Skill.h"
#include "logic/StartRaceParameters.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "screens/WidgetSteps.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSkillsFontSize = -9;
constexpr float kListsTop = 10.0f;
constexpr float kListWidth = 185.0f;
constexpr float kListHeight = 76.0f;
constexpr float kFrameWidth = 205.0f;
constexpr float kFrameHeight = 140.0f;
constexpr float kPageButtonTop = 84.0f;
constexpr float kPageButtonWidth = 20.0f;
constexpr float kPageButtonHeight = 16.0f;
// The selection frame around a marked 32 x 32 icon.
constexpr float kSelectionSize = 36.0f;
// Subtracted from the root's depth to put the lists, and the page buttons that take a list's
// depth, in front of it.
constexpr float kIconsNearer = 0.01f;
const char kCountText[] = "Number of Skills to Deal %d";

bool inCategory(const Skill* skill, int category) {
    return skill && skill->m_cCategory == category;
}

// Gives the global's own vector, not a copy, and null while there are no start parameters. Callers
// fetch it again at each use instead of keeping it.
const std::vector<Skill*>* skillList(bool first) {
    if (!g_pStartRaceParameters) {
        return nullptr;
    }
    return first ? &g_pStartRaceParameters->FirstSkills : &g_pStartRaceParameters->SecondSkills;
}

bool listHolds(const std::vector<Skill*>* list, int32_t id) {
    return list && std::any_of(list->begin(), list->end(),
                               [id](const Skill* skill) { return skill && skill->m_iId == id; });
}

} // namespace

CCustomizeSkillsModule::CCustomizeSkillsModule(CCustomizeModule* container, CinWnd* menuRoot, float depth)
    : CCreationScreen(container, kModuleId, "CustomizeStatsMainWnd", menuRoot, depth) {
    // Without a root no window is made and the window members stay null, which is why Refill and
    // OnItemSelect test theirs.
    if (!m_pRootWnd) {
        return;
    }
    m_pOwned = AddList("OwnedSkillsFrame", "Owned skills", "OwnedListView", 10.0f, "OwnedSkillsSelectionWnd");
    m_pAvailable = AddList("AvailableSkillsFrame", "Available skills", "AvailableListView", 227.0f,
                           "AvailableSkillsSelectionWnd");
    // The buttons stand 71 apart and are 67 wide, a gap of 4. The last begins at 10 + 5 * 71 = 365
    // and ends at 432, flush with the description frame below.
    for (int i = 0; i < kCategories; ++i) {
        m_apCategories[i] = addPageButton(m_pRootWnd, "SkillsButton",
                                          {10.0f + 71.0f * static_cast<float>(i), 158.0f, 67.0f, 20.0f},
                                          "Skillbutton", CButton::kToggleButton);
    }
    addPageFrame(m_pRootWnd, "SkillDescriptionFrame", {10.0f, 186.0f, 422.0f, 90.0f}, "Description");
    m_pDescription = addPageTextBox(m_pRootWnd, "SkillDescriptionEdit", {20.0f, 200.0f, 402.0f, 70.0f});
    m_pInfo = addPageLabel(m_pRootWnd, "SomeInfo", {10.0f, 285.0f, 422.0f, 20.0f}, "");
    // Marks the first button to agree with m_iCategory, which starts at 0.
    setTextureState(m_apCategories[0], 1);
}

// A titled frame with its list, the list's "<" and ">" page buttons below it and its selection frame.
CListView* CCustomizeSkillsModule::AddList(const char* frameName, const char* title, const char* listName,
                                           float left, const char* selectionName) {
    addPageFrame(m_pRootWnd, frameName, {left, kListsTop, kFrameWidth, kFrameHeight}, title);
    auto* list =
        new CListView(listName, left + 10.0f, kListsTop + 18.0f, kListWidth, kListHeight, m_pRootWnd, this);
    list->SetDevice(m_pRootWnd->GetDevice());
    list->SetDepth(m_pRootWnd->GetDepth() - kIconsNearer);
    m_pRootWnd->AddChild(list);
    IDirect3DDevice8* device = m_pRootWnd->GetDevice();
    // The page buttons belong to the list and are placed from its corner: 84 is 8 below its height
    // of 76, and the next button's left, 185 - 20 = 165, lines up its right edge with the list's.
    auto* previous = new CTextButton("PrevPageListView", 0.0f, kPageButtonTop, kPageButtonWidth,
                                     kPageButtonHeight, device, "Arial", kSkillsFontSize, 0, list, this);
    previous->SetText("<");
    list->SetPrevButton(previous);
    auto* next =
        new CTextButton("NextPageListView", kListWidth - kPageButtonWidth, kPageButtonTop, kPageButtonWidth,
                        kPageButtonHeight, device, "Arial", kSkillsFontSize, 0, list, this);
    next->SetText(">");
    list->SetNextButton(next);
    for (CTextButton* button : {previous, next}) {
        button->SetDepth(list->GetDepth());
    }
    auto* selection = new CinWnd(selectionName, 0.0f, 0.0f, kSelectionSize, kSelectionSize, nullptr, this);
    selection->SetDevice(device);
    selection->LoadStateTexture("selicon.tga", 0);
    selection->SetStateTexCoords(FRect{0.0f, 0.0f, 1.0f, 1.0f}, 0);
    list->SetSelectionWnd(selection);
    return list;
}

CTextButton* CCustomizeSkillsModule::GetCategoryButton(int category) const {
    return category >= 0 && category < kCategories ? m_apCategories[category] : nullptr;
}

void CCustomizeSkillsModule::Show(bool show) {
    fadeScreen(this, show);
    if (show) {
        // Filled at every show, so picks cleared by ClearChosen and changed start parameters
        // appear here without a refill of their own.
        Refill();
    }
}

void CCustomizeSkillsModule::OnPress(CinWnd* widget) {
    for (int i = 0; i < kCategories; ++i) {
        if (widget && widget == m_apCategories[i]) {
            m_iCategory = i;
            for (int other = 0; other < kCategories; ++other) {
                // The toggle buttons act as one group: the pressed one gets state 1 and the others
                // 0, so the marks agree with m_iCategory.
                setTextureState(m_apCategories[other], other == i ? 1 : 0);
            }
            Refill();
        }
    }
}

void CCustomizeSkillsModule::OnClick(CinWnd* widget) {
    COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    if (!widget || !options) {
        return;
    }
    if (widget == options->GetFinishButton()) {
        // Finish and cancel lead to the same screen; only finish also asks the container for the
        // store.
        GoTo(CCustomizeModule::kChoiceScreen);
        m_pContainer->RequestStore();
    } else if (widget == options->GetBackButton()) {
        GoTo(CCustomizeModule::kEmptyScreen);
    } else if (widget == options->GetCancelButton()) {
        GoTo(CCustomizeModule::kChoiceScreen);
    }
}

void CCustomizeSkillsModule::OnItemSelect(CinWnd* icon, CinWnd* listView) {
    const auto* item = dynamic_cast<const CItemIcon*>(icon);
    if (!item || !listView) {
        return;
    }
    // FillList gave the icon its skill id. The id and the title are used before Choose or GiveBack
    // runs, because both can end in Refill, which clears the list holding the icon.
    const auto id = static_cast<int32_t>(item->GetData());
    if (m_pDescription) {
        m_pDescription->SetText(item->GetTitle());
    }
    if (listView == m_pAvailable) {
        Choose(id);
    } else if (listView == m_pOwned) {
        GiveBack(id);
    }
}

bool CCustomizeSkillsModule::IsChosen(int32_t id) const {
    return std::find(m_Chosen.begin(), m_Chosen.end(), id) != m_Chosen.end();
}

// Only a skill of the available list, once, while the number allows another.
void CCustomizeSkillsModule::Choose(int32_t id) {
    // With 2 allowed and 2 chosen, SkillsLeft is 0 and a third pick changes nothing. The check for
    // an id already chosen keeps m_Chosen free of duplicates, which GiveBack relies on when it
    // erases a single entry.
    if (SkillsLeft() <= 0 || IsChosen(id) || !listHolds(skillList(false), id)) {
        return;
    }
    m_Chosen.push_back(id);
    Refill();
}

void CCustomizeSkillsModule::GiveBack(int32_t id) {
    const auto found = std::find(m_Chosen.begin(), m_Chosen.end(), id);
    // The owned list also shows skills the race starts with; marking one that was not chosen ends
    // here, so it cannot be given away.
    if (found == m_Chosen.end()) {
        return;
    }
    m_Chosen.erase(found);
    Refill();
}

int CCustomizeSkillsModule::SkillsLeft() const {
    const int allowed = g_pStartRaceParameters ? g_pStartRaceParameters->m_iSkillsToChoose : 0;
    // The size is cast to int before the subtraction so that the result can go below zero and be
    // raised to 0: 1 allowed with 3 chosen gives -2, then 0.
    return std::max(allowed - static_cast<int>(m_Chosen.size()), 0);
}

void CCustomizeSkillsModule::ClearChosen() {
    m_Chosen.clear();
    m_Chosen.shrink_to_fit();
    m_iCategory = 0;
    for (int i = 0; i < kCategories; ++i) {
        setTextureState(m_apCategories[i], i == 0 ? 1 : 0);
    }
}

// A list's icons: the skills of the current category, those chosen (or those not chosen).
void CCustomizeSkillsModule::FillList(CListView* list, const std::vector<Skill*>& skills, bool chosen) {
    for (const Skill* skill : skills) {
        // One test serves both uses: with chosen true only picked skills pass, with false only the
        // others.
        if (inCategory(skill, m_iCategory) && IsChosen(skill->m_iId) == chosen) {
            list->AddItemIcon(skill->m_iId, skill->m_szName, skill->m_szName, skill->m_iId, 0);
        }
    }
}

void CCustomizeSkillsModule::Refill() {
    const std::vector<Skill*>* owned = skillList(true);
    const std::vector<Skill*>* available = skillList(false);
    if (m_pOwned) {
        m_pOwned->Clear();
        // An id present in both source lists still shows once among the owned skills when chosen:
        // this pass skips it and the next one adds it.
        if (owned) {
            FillList(m_pOwned, *owned, false);
        }
        if (available) {
            FillList(m_pOwned, *available, true);
        }
    }
    if (m_pAvailable) {
        m_pAvailable->Clear();
        if (available) {
            FillList(m_pAvailable, *available, false);
        }
    }
    if (m_pInfo) {
        char text[64];
        std::snprintf(text, sizeof text, kCountText, SkillsLeft());
        m_pInfo->SetText(text, g_dwPanelTextColor);
    }
}
