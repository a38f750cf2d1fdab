#pragma once
// CStatsProtectionModule: the protection statistics page of the main panel ("ui\statsprotection.ui"):
// the armour of each body part (the part's armour record and the worn armour of its slot) and the
// psionic armour in the armour frame, the ten resistances in the resistance frame, and the explanation
// of a pressed value in the description frame.

#include "screens/StatsPageModule.h"

class CStatsProtectionModule : public CStatsPageModule {
public:
    // The layout's translation table (component type 11).
    enum Slot { kRootSlot, kArmourSlot, kResistanceSlot, kDescriptionSlot, kSlots };
    // The frames by their index after the root.
    enum Frame { kArmourFrame, kResistanceFrame, kDescriptionFrame, kFrames };
    // The value texts, in the order of the page's table.
    enum Row {
        kHeadArmour,
        kTorsoArmour,
        kLeftArmArmour,
        kRightArmArmour,
        kLeftHandArmour,
        kRightHandArmour,
        kLegsArmour,
        kFeetArmour,
        kPsychicArmour,
        kFireResist,
        kColdResist,
        kRadiationResist,
        kPoisonResist,
        kParasitismResist,
        kMentalAttack,
        kStab,
        kSlash,
        kThumb,
        kHack,
        kRows
    };

    // The windows, the description box in its titled frame, the 19 value texts; the root in the panel
    // colour, hidden.
    void Bind(CinWnd* const* table) override;
    // Every value from the local player's model.
    void Update() override;
};
