#pragma once
// CRaceDescriptionModule (module id 18): the race screen of character creation, built in code on the
// main menu's root. It shows the race's text; the menu's first arrow pair changes the race of the
// character being made (the local player's model, whose appearance choices go with it) and the second
// its skin; next goes on to the name screen, back and cancel return to the character choice. The 3D
// preview draws the model.

#include "screens/CreationScreen.h"

#include <cstdint>

class CCustomizeModule;
class CEditBox;
class CFrame;

class CRaceDescriptionModule : public CCreationScreen {
public:
    static constexpr int kModuleId = 18;
    // The player races, whose table entries the race arrows go through.
    static constexpr int kRaces = 16;

    CRaceDescriptionModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);

    // The root with a fade; showing takes the model's race and its text and turns the preview to the
    // front again.
    void Show(bool show) override;
    // The menu's creation buttons, handed on by the container.
    void OnClick(CinWnd* widget) override;

    // Whether the race changed since the last call (the preview then measures the model again).
    bool TakeModelChanged();
    int GetRace() const { return m_iRace; }
    CEditBox* GetDescriptionBox() const { return m_pDescription; }
    CFrame* GetFrame() const { return m_pFrame; }

    // The next player race after `race` in the direction (+1 or -1) that has a race table entry,
    // wrapping from 15 to 0 and from 0 to 15; -1 when no entry is set.
    static int NextRace(int race, int direction);
    // Skins of a race: 4 for race 1, 3 for the others.
    static int SkinCount(int race);

private:
    void ChangeRace(int direction);
    void ChangeSkin(int direction);
    void ShowRaceText();

    CEditBox* m_pDescription = nullptr;
    CFrame* m_pFrame = nullptr;
    int m_iRace = -1;
    bool m_bModelChanged = false;
};
