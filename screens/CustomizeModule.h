#pragma once
// CCustomizeModule (module id 16): the container of the character screens on the main menu. It makes
// the screens, shows one of them at a time, hands the menu's creation buttons (back, next, cancel,
// finish and the two arrow pairs) to the screen shown and decides which of those buttons show.
// The chain the player walks: choose character (0), race (1), name and face (2), statistics (3); the
// skills choice (4), an empty screen (5), the creation text (6) and the character view (-1) are made
// too, though no control of the chain selects 4, 6 or -1. The character being made is the local player's
// model.

#include "ui/UIModuleBases.h"

#include <memory>

class CChooseCharacterModule;
class CCustomizeEmptyModule;
class CCustomizeSkillsModule;
class CCustomizeStartModule;
class CCustomizeStatsModule;
class CCustomizeStartTextModule;
class COptionsModule;
class CRaceDescriptionModule;
class CViewCharacterModule;

class CCustomizeModule : public CCustomizeModuleBase {
public:
    static constexpr int kModuleId = 16;
    // The screen numbers; -2 before any is chosen.
    static constexpr int kChoiceScreen = 0;
    static constexpr int kRaceScreen = 1;
    static constexpr int kStartScreen = 2;
    static constexpr int kStatsScreen = 3;
    static constexpr int kSkillsScreen = 4;
    static constexpr int kEmptyScreen = 5;
    static constexpr int kStartTextScreen = 6;
    static constexpr int kViewScreen = -1;
    static constexpr int kNoScreen = -2;
    // The start-up stages of the character choice and of creation (g_iStartInforamtionsStatus).
    static constexpr int kStageCharacterChoice = 4;
    static constexpr int kStageCreating = 7;

    // The screens on the menu's root at the depth, made in the order 0, 1, 2, 3, 4, 5, -1, 6.
    CCustomizeModule(COptionsModule* options, CinWnd* menuRoot, float depth);
    ~CCustomizeModule() override;

    // Hiding hides screens 0 to 3; showing shows the current screen with the creation buttons it
    // needs, and the menu then applies its mode.
    void Show(bool show) override;
    // The creation button goes to the current screen (1, 2, 3, 4, 6 or -1); the buttons are set again.
    void OnClick(CinWnd* widget) override;
    // Only the number is stored: Show shows it (the state machine always shows the container after).
    void SetScreen(int screen) override { m_iCurrentScreen = screen; }
    void SetCurrentScreen(int screen) override { m_iCurrentScreen = screen; }
    // A screen selects another: the number stored and the container shown.
    void Select(int screen);
    // The screen of a number (0 to 6, -1); null for another number.
    CUIModule* GetScreenModule(int screen) override;
    // The name screen's error window and the time its text appeared (also when it is hidden).
    CinWnd* GetTimedNotice(DWORD* shownAt) override;
    CChooseCharacterModuleBase* GetChooseCharacterModule() override;

    // The choices of creation forgotten: the name screen's boxes emptied, the race images' layers off
    // and untinted, the statistics screen's height class and added points, the skills chosen, and the
    // model's free texts.
    void reset();
    // The free texts the name screen wrote into the local player's model are emptied: they belong to
    // the character made, not to the next one played (the server's records do not carry them).
    static void ForgetCreatedTexts();
    // The chosen slot's character to be stored: the frame's pending step 0x2f0 with its id (0 for a
    // free slot).
    void RequestStore();
    // The menu's creation buttons for the current screen.
    void ApplyButtons();
    // Showing the menu's root shows every window on it: the screens the container has not shown (all but
    // the choice, which shows with the menu) are hidden again at once.
    void HideScreensNotShown();
    // The choice screen leaves its Escape-menu captions and hides; the creation text screen counts as
    // hidden.
    void LeaveGameLook();

    int GetCurrentScreen() const { return m_iCurrentScreen; }
    COptionsModule* GetOptions() const { return m_pOptions; }
    CChooseCharacterModule* GetChoice() const { return m_pChoice.get(); }
    CRaceDescriptionModule* GetRaceScreen() const { return m_pRace.get(); }
    CCustomizeStartModule* GetStartScreen() const { return m_pStart.get(); }
    CCustomizeStatsModule* GetStatsScreen() const { return m_pStats.get(); }
    CCustomizeSkillsModule* GetSkillsScreen() const { return m_pSkills.get(); }

private:
    void ShowChoiceScreen();
    void ShowCreationScreen(int screen);
    // The tab buttons shown or hidden at once.
    void ShowTabs(bool show);
    // Back, next and cancel shown, or hidden, at once.
    void ShowStepButtons(bool show);
    void HideEveryScreen();

    COptionsModule* m_pOptions = nullptr;
    std::unique_ptr<CChooseCharacterModule> m_pChoice;
    std::unique_ptr<CRaceDescriptionModule> m_pRace;
    std::unique_ptr<CCustomizeStartModule> m_pStart;
    std::unique_ptr<CCustomizeStatsModule> m_pStats;
    std::unique_ptr<CCustomizeSkillsModule> m_pSkills;
    std::unique_ptr<CCustomizeEmptyModule> m_pEmpty;
    std::unique_ptr<CViewCharacterModule> m_pView;
    std::unique_ptr<CCustomizeStartTextModule> m_pStartText;
    int m_iCurrentScreen = kNoScreen;
};
