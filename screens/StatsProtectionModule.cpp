/*
 * Fills the armour and resistance texts of one page from the local player's model. Bind creates
 * the texts from kProtectionTexts, and Update then walks kArmourRows and kResistanceRows, formats
 * each value and hands it to SetValue by row number. The row constants are therefore the link
 * between the tables. Update can be repeated at will, since it keeps no state of its own.
 */
#include "screens/StatsProtectionModule.h"

#include "logic/Model.h"
#include "ui/Frame.h"

namespace {

constexpr const char* kProtectionPageName = "Protection statistics page";

using Protection = CStatsProtectionModule;
constexpr CStatsPageModule::Column kWholeRow = CStatsPageModule::kWholeRow;
// An entry's position is its row number, so the order has to follow the Row enumeration; swapping
// two entries alone would send values to the wrong texts. The y values step by 15, the height of a
// text, so consecutive lines touch without overlapping. The initial captions stand only until the
// first Update with a player, because SetValue replaces the whole text.
constexpr CStatsPageModule::TextRow kProtectionTexts[Protection::kRows] = {
    {Protection::kArmourFrame, "HeadArmour", kWholeRow, 10, "Head: ", "#ARM"},
    {Protection::kArmourFrame, "TorsoArmour", kWholeRow, 25, "Torso: ", "#ARM"},
    {Protection::kArmourFrame, "LeftArmArmour", kWholeRow, 40, "LeftArm: ", "#ARM"},
    {Protection::kArmourFrame, "RightArmArmour", kWholeRow, 55, "RightArm: ", "#ARM"},
    {Protection::kArmourFrame, "LeftHandArmour", kWholeRow, 70, "LeftHand: ", "#ARM"},
    {Protection::kArmourFrame, "RightHandArmour", kWholeRow, 85, "RightHand: ", "#ARM"},
    {Protection::kArmourFrame, "LegsArmour", kWholeRow, 100, "Legs: ", "#ARM"},
    {Protection::kArmourFrame, "FeetsArmour", kWholeRow, 115, "Feets: ", "#ARM"},
    {Protection::kArmourFrame, "PsychicArmour", kWholeRow, 130, "Psychic: ", "#PAR"},
    {Protection::kResistanceFrame, "FireResist", kWholeRow, 10, "Fire: ", "#RFR"},
    {Protection::kResistanceFrame, "ColdResist", kWholeRow, 25, "Cold: ", "#RCO"},
    {Protection::kResistanceFrame, "RadiationResist", kWholeRow, 40, "Radiation: ", "#RRA"},
    {Protection::kResistanceFrame, "PoisonResist", kWholeRow, 55, "Poison: ", "#RPO"},
    {Protection::kResistanceFrame, "ParasitismResist", kWholeRow, 70, "Parasitism: ", "#RPA"},
    {Protection::kResistanceFrame, "MentalAttack", kWholeRow, 85, "MentalAttack: ", "#RMA"},
    {Protection::kResistanceFrame, "Stab", kWholeRow, 100, "Stab: ", "#RST"},
    {Protection::kResistanceFrame, "Slash", kWholeRow, 115, "Slash: ", "#RSL"},
    {Protection::kResistanceFrame, "Thumb", kWholeRow, 130, "Thumb: ", "#RTH"},
    {Protection::kResistanceFrame, "Hack", kWholeRow, 145, "Hack: ", "#RHA"},
};

// The model's armour records and its worn-armour bonuses by slot.
enum ArmourRecord { kHeadRecord, kTorsoRecord, kLimbRecord, kLegRecord, kPsionicRecord };
// These values index m_afArmourByPart. The right side comes before the left here, while the page
// lists the left first, so a row number cannot serve as a slot.
enum ArmourSlot {
    kHeadSlot,
    kTorsoSlot,
    kRightArmSlot,
    kLeftArmSlot,
    kRightHandSlot,
    kLeftHandSlot,
    kLegsSlot,
    kFeetSlot
};

struct ArmourRow {
    int row;
    // Needs exactly two floating-point conversions, the bonus and then the total. It is picked at
    // run time, so the compiler does not check it against the arguments as it does a literal
    // format.
    const char* format;
    ArmourRecord record;
    ArmourSlot slot;
};
// Arms and hands all read the limb record, and legs and feet the leg record; only the slot tells
// them apart. With a limb total of 5, a left arm slot of 2 and a right arm slot of 0, the second
// numbers are 7.00 and 5.00.
constexpr ArmourRow kArmourRows[] = {
    {CStatsProtectionModule::kHeadArmour, "Head: %.2f / %.2f\n", kHeadRecord, kHeadSlot},
    {CStatsProtectionModule::kTorsoArmour, "Torso: %.2f / %.2f\n", kTorsoRecord, kTorsoSlot},
    {CStatsProtectionModule::kLeftArmArmour, "LeftArm: %.2f / %.2f\n", kLimbRecord, kLeftArmSlot},
    {CStatsProtectionModule::kRightArmArmour, "RightArm: %.2f / %.2f\n", kLimbRecord, kRightArmSlot},
    {CStatsProtectionModule::kLeftHandArmour, "LeftHand: %.2f / %.2f\n", kLimbRecord, kLeftHandSlot},
    {CStatsProtectionModule::kRightHandArmour, "RightHand: %.2f / %.2f\n", kLimbRecord, kRightHandSlot},
    {CStatsProtectionModule::kLegsArmour, "Legs: %.2f / %.2f\n", kLegRecord, kLegsSlot},
    {CStatsProtectionModule::kFeetArmour, "Feet: %.2f / %.2f\n", kLegRecord, kFeetSlot},
};

// The resistances with their rows; the "Thumb" text shows the thump resistance.
struct ResistanceRow {
    int row;
    const char* format;
    // Index into the model's m_aResistances, independent of the row, so the page's order can
    // differ from the model's.
    int resistance;
};
constexpr ResistanceRow kResistanceRows[] = {
    {CStatsProtectionModule::kFireResist, "Fire: %.2f\n", Model::kFireResistance},
    {CStatsProtectionModule::kColdResist, "Cold: %.2f\n", Model::kColdResistance},
    {CStatsProtectionModule::kRadiationResist, "Radiation: %.2f\n", Model::kRadiationResistance},
    {CStatsProtectionModule::kPoisonResist, "Poison: %.2f\n", Model::kPoisonResistance},
    {CStatsProtectionModule::kParasitismResist, "Parasitism: %.2f\n", Model::kParasitismResistance},
    {CStatsProtectionModule::kMentalAttack, "MentalAttack: %.2f\n", Model::kMentalAttackResistance},
    {CStatsProtectionModule::kStab, "Stab: %.2f\n", Model::kStabProtection},
    {CStatsProtectionModule::kSlash, "Slash: %.2f\n", Model::kSlashProtection},
    {CStatsProtectionModule::kThumb, "Thump: %.2f\n", Model::kThumpProtection},
    {CStatsProtectionModule::kHack, "Hack: %.2f\n", Model::kHackProtection},
};

} // namespace

void CStatsProtectionModule::Bind(CinWnd* const* table) {
    // Comes first because the description box, its title and the texts all look up the frames
    // bound here.
    BindWindows(table, kFrames, kProtectionPageName);
    // Without the description frame this stores null, and OnPress then ignores presses on the
    // values.
    SetDescriptionBox(MakeDescriptionBox(kDescriptionFrame, "StatsDescription"));
    if (CFrame* description = GetFrame(kDescriptionFrame)) {
        description->SetTitle("Description");
    }
    MakeTexts(kProtectionTexts, kRows);
    HideRoot();
}

void CStatsProtectionModule::Update() {
    const Model* player = g_pPlayer;
    // Without a player the texts keep what they showed last.
    if (!player) {
        return;
    }
    for (const ArmourRow& armour : kArmourRows) {
        const ArmourValue& record = player->m_aArmours[armour.record];
        // The worn armour counts in the second number only. A torso record with bonus 4 and total
        // 12.5 and a slot value of 3 shows "Torso: 4.00 / 15.50".
        const float total = record.fTotal + player->m_afArmourByPart[armour.slot];
        SetValue(armour.row, formatStatText(armour.format, record.fBonus, total).c_str());
    }
    // Handled apart from the loop because the psionic record has no slot value to add; its total
    // is shown as it is.
    const ArmourValue& psionic = player->m_aArmours[kPsionicRecord];
    SetValue(kPsychicArmour,
             formatStatText("Psionic: %.2f / %.2f\n", psionic.fBonus, psionic.fTotal).c_str());
    for (const ResistanceRow& resistance : kResistanceRows) {
        // Shows the total alone, so there is no slash to tighten and a value too wide goes
        // straight to the wider room.
        SetValue(
            resistance.row,
            formatStatText(resistance.format, player->m_aResistances[resistance.resistance].fTotal).c_str());
    }
}
