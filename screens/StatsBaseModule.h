#pragma once
// CStatsBaseModule: the base statistics page of the main panel ("ui\statsbase.ui"): the player's name,
// level and experience in the first values frame; body, load, pools, fame, deaths and the seven
// attributes in two columns of the second; the explanation of a pressed value in the description frame;
// and the player's own character description in the player-info frame. The values come from the local
// player's model when the statistics switch updates the page.

#include "screens/StatsPageModule.h"

class CStatsBaseModule : public CStatsPageModule {
public:
    // The layout's translation table (component type 15).
    enum Slot { kRootSlot, kValuesSlot, kColumnsSlot, kDescriptionSlot, kPlayerInfoSlot, kSlots };
    // The frames by their index after the root.
    enum Frame { kValuesFrame, kColumnsFrame, kDescriptionFrame, kPlayerInfoFrame, kFrames };
    // The value texts, in the order of the page's table.
    enum Row {
        kName,
        kLevel,
        kExperience,
        kHeight,
        kWeight,
        kLoad,
        kHealth,
        kMentalFatigue,
        kPhysicalFatigue,
        kFame,
        kTotalDeaths,
        kStrength,
        kDexterity,
        kCondition,
        kPerception,
        kIntellect,
        kWill,
        kCharisma,
        kTotalKills,
        kRows
    };
    // The character description shows at most this many characters.
    static constexpr int kDescriptionShown = 127;

    // The windows, the two description boxes, the frames' titles (the player-info frame hidden), the 19
    // value texts; the root in the panel colour, hidden.
    void Bind(CinWnd* const* table) override;
    // Showing also fills the player description from the local player's model; the player-info frame
    // stays hidden.
    void Show(bool show) override;
    // Every value from the local player's model.
    void Update() override;

    CEditBox* GetPlayerDescriptionBox() const { return m_pPlayerDescription; }

private:
    CEditBox* m_pPlayerDescription = nullptr;
};

// The height class of a height factor, compared bit for bit with 0.9, 1.0 and 1.1: "Height: low",
// "Height: normal", "Height: height", else "Height: N/A".
const char* heightText(float factor);
