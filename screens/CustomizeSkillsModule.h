#pragma once
// CCustomizeSkillsModule (module id 21): the skills choice of character creation, built in code on the
// main menu's root. Two icon lists show the race's skills of the category chosen by six toggle
// buttons: the owned ones (the start parameters' first list and the skills chosen) and the available
// ones (the second list, less those chosen). Marking an available skill chooses it while fewer than the
// start parameters' number are chosen; marking a chosen one gives it back. Finish stores the character
// in the chosen slot as the statistics screen would; back goes to the empty screen, cancel to the
// character choice. No control of the creation chain leads here.

#include "screens/CreationScreen.h"

#include <cstdint>
#include <vector>

class CCustomizeModule;
class CEditBox;
class CListView;
class CStaticText;
class CTextButton;
class Skill;

class CCustomizeSkillsModule : public CCreationScreen {
public:
    static constexpr int kModuleId = 21;
    static constexpr int kCategories = 6;

    CCustomizeSkillsModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);

    // The root with a fade; showing fills the lists.
    void Show(bool show) override;
    // The category buttons.
    void OnPress(CinWnd* widget) override;
    // Finish, back and cancel of the menu, handed on by the container.
    void OnClick(CinWnd* widget) override;
    // A marked icon of either list: the skill chosen or given back, its name described.
    void OnItemSelect(CinWnd* icon, CinWnd* listView) override;

    // No skill chosen, the first category.
    void ClearChosen();
    // The lists and the count of the current category filled again.
    void Refill();
    // The number still to choose: the start parameters' number less the chosen ones (0 without them).
    int SkillsLeft() const;

    const std::vector<int32_t>& GetChosen() const { return m_Chosen; }
    int GetCategory() const { return m_iCategory; }
    CListView* GetOwnedList() const { return m_pOwned; }
    CListView* GetAvailableList() const { return m_pAvailable; }
    CStaticText* GetInfo() const { return m_pInfo; }
    CEditBox* GetDescription() const { return m_pDescription; }
    CTextButton* GetCategoryButton(int category) const;

private:
    CListView* AddList(const char* frameName, const char* title, const char* listName, float left,
                       const char* selectionName);
    void FillList(CListView* list, const std::vector<Skill*>& skills, bool chosen);
    void Choose(int32_t id);
    void GiveBack(int32_t id);
    bool IsChosen(int32_t id) const;

    CListView* m_pOwned = nullptr;
    CListView* m_pAvailable = nullptr;
    CTextButton* m_apCategories[kCategories] = {};
    CEditBox* m_pDescription = nullptr;
    CStaticText* m_pInfo = nullptr;
    std::vector<int32_t> m_Chosen;
    int m_iCategory = 0;
};
