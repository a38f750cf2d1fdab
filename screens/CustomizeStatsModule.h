#pragma once
// CCustomizeStatsModule (module id 20): the statistics screen, the last of character creation, built in
// code on the main menu's root. The player spends the race's stat points on the seven attributes (+1/-1)
// and its experience percents on their experience (+10/-10), and picks a height class; the screen shows
// the values of the character being made. The start parameters hold the budget and the values: the
// screen asks them for each change and reads back what they decided. Finish, once every point is dealt,
// stores the local player's model as the new character of the chosen slot (step 0x2f0).

#include "screens/CreationScreen.h"

#include "logic/StartRaceParameters.h"

#include <string>

class CCustomizeModule;
class CEditBox;
class CFrame;
class CStaticText;
class CTextButton;

class CCustomizeStatsModule : public CCreationScreen {
public:
    static constexpr int kModuleId = 20;
    static constexpr int kAttributes = CStartRaceParameters::kAttributeParameters;
    static constexpr int kHeightRow = 7;
    static constexpr int kRows = 12;
    // The button pairs: +1/-1 on an attribute (or the height class), +10/-10 on its experience.
    enum Pair { kAttributePair, kExperiencePair, kPairs };
    enum Sign { kPlus, kMinus, kSigns };
    // Height classes: 0 low, 1 normal, 2 high.
    static constexpr int kNormalHeight = 1;
    static constexpr int kHeightClasses = 3;
    // The bar: "[", the cells, "]"; a full bar is this value.
    static constexpr int kBarCells = 30;
    static constexpr float kBarScale = 150.0f;

    // The windows on the menu's root at the depth (none without a root).
    CCustomizeStatsModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);

    // The root with a fade; showing refreshes.
    void Show(bool show) override;
    // A row's label: its description in the description box.
    void OnPress(CinWnd* widget) override;
    // The +/- buttons, and the menu's back, cancel and finish (handed on by the container).
    void OnClick(CinWnd* widget) override;

    // Every text from the start parameters and the model; the model's height factor by the class.
    void Refresh();
    // Height class normal, nothing added (the container's reset).
    void ResetChoices();

    int GetHeightClass() const { return m_iHeightClass; }
    // What this screen added to a start parameter (0 to 13); 0 for another number.
    float GetAdded(int parameter) const;
    CTextButton* GetButton(int row, int pair, int sign) const;
    CStaticText* GetLabel(int row) const;
    // Rows 0 to 6 and 8 to 11; null for the height row, whose value is the height text.
    CStaticText* GetValue(int row) const;
    CStaticText* GetBar(int row) const;
    CStaticText* GetHeader(int header) const;
    CStaticText* GetHeightText() const { return m_pHeightText; }
    CFrame* GetFrame() const { return m_pFrame; }
    CEditBox* GetDescriptionBox() const { return m_pDescription; }

    // The bar of a value whose last `added` came from this screen: "|" cells up to the value less the
    // added part, "!" cells up to the value, "." for the rest; no cells for a negative value or part.
    static std::string BarText(float value, float added);

private:
    void CreateRow(int row);
    void Change(int parameter, float amount);
    // A change the start parameters refused: the description box says why (no points left in the pool,
    // an attribute's experience at its share, nothing dealt there to take back), where it blocks none
    // of the buttons, as the error window over them would. The next change made puts back what the box
    // showed before.
    void SayWhyRefused(int parameter, float amount);
    void Describe(const char* text);
    void ChangeHeight(int step);
    void Finish();
    // The +/- button's row, pair and sign; false for another window.
    bool FindButton(const CinWnd* widget, int* row, int* pair, int* sign) const;

    int m_iHeightClass = kNormalHeight;
    float m_afAdded[CStartRaceParameters::kParameters] = {};
    CFrame* m_pFrame = nullptr;
    CStaticText* m_apHeaders[2] = {};
    CStaticText* m_apLabels[kRows] = {};
    CStaticText* m_apValues[kRows] = {};
    CStaticText* m_apBars[kHeightRow + 1] = {};
    CStaticText* m_pHeightText = nullptr;
    CTextButton* m_apButtons[kHeightRow + 1][kPairs][kSigns] = {};
    CEditBox* m_pDescription = nullptr;
    // What the description box shows besides a refusal (a label's description or the default), and
    // whether it shows a refusal instead.
    std::string m_Described;
    bool m_bRefusalShown = false;
};
