/*
 * Builds a statistics page from a table of rows and fills those rows with text formatted from the
 * player's model. Bind has to run first: it attaches the frames, makes the description boxes and
 * value texts and leaves the page hidden. Show fills only the character description and Update
 * only the value rows, so a current page needs both. Both read g_pPlayer and fill in nothing while
 * it is null.
 */
#include "screens/StatsBaseModule.h"

#include "logic/Model.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr const char* kBasePageName = "Base statistics page";

using Base = CStatsBaseModule;
// The entries have to stay in the order of the Row enum, because Update addresses the texts by
// those numbers. An entry too many does not compile, but one too few does and leaves a default row
// at the end. Within each half of the columns frame the number after the column grows by 15 from
// row to row, from 10 up to 115.
constexpr CStatsPageModule::TextRow kBaseTexts[Base::kRows] = {
    {Base::kValuesFrame, "Name", CStatsPageModule::kWholeRow, 10, "Name:\n", nullptr},
    {Base::kValuesFrame, "Level", CStatsPageModule::kLevelColumn, 25, "Level:\n", nullptr},
    {Base::kValuesFrame, "Experience", CStatsPageModule::kLeftHalf, 25, "Experience:\n", "#EXP"},
    {Base::kColumnsFrame, "Height", CStatsPageModule::kRightHalf, 10, "Height:\n", nullptr},
    {Base::kColumnsFrame, "Weight", CStatsPageModule::kRightHalf, 25, "Weight:\n", nullptr},
    {Base::kColumnsFrame, "Load", CStatsPageModule::kRightHalf, 40, "Load:\n", "#LOA"},
    {Base::kColumnsFrame, "Health", CStatsPageModule::kRightHalf, 55, "Health:\n", "#HEA"},
    {Base::kColumnsFrame, "MentalFatigue", CStatsPageModule::kRightHalf, 70, "Mental Fatigue:\n", "#MEN"},
    {Base::kColumnsFrame, "PhysicalFatigue", CStatsPageModule::kRightHalf, 85, "Physical Fatigue:\n", "#PHY"},
    {Base::kColumnsFrame, "Fame", CStatsPageModule::kRightHalf, 100, "Fame:\n", "#FAM"},
    {Base::kColumnsFrame, "TotalDeaths", CStatsPageModule::kRightHalf, 115, "Total Deaths:\n", nullptr},
    {Base::kColumnsFrame, "Strength", CStatsPageModule::kLeftHalf, 10, "Strength:\n", "#STR"},
    {Base::kColumnsFrame, "Dexterity", CStatsPageModule::kLeftHalf, 25, "Dexterity:\n", "#DEX"},
    {Base::kColumnsFrame, "Condition", CStatsPageModule::kLeftHalf, 40, "Condition:\n", "#CON"},
    {Base::kColumnsFrame, "Perception", CStatsPageModule::kLeftHalf, 55, "Perception:\n", "#PER"},
    {Base::kColumnsFrame, "Intellect", CStatsPageModule::kLeftHalf, 70, "Intellect:\n", "#INT"},
    {Base::kColumnsFrame, "Will", CStatsPageModule::kLeftHalf, 85, "Will:\n", "#WIL"},
    {Base::kColumnsFrame, "Charisma", CStatsPageModule::kLeftHalf, 100, "Charisma:\n", "#CHA"},
    {Base::kColumnsFrame, "TotalKills", CStatsPageModule::kLeftHalf, 115, "Total Kills:\n", nullptr},
};

// The attributes in the model's order (STR, DEX, CON, PER, INT, WIL, CHA) with their rows and formats.
struct AttributeRow {
    int row;
    const char* format;
};
// Update uses one index for this table and for m_aAttributes, so two entries swapped here would
// show one attribute's numbers under the other's name.
constexpr AttributeRow kAttributeRows[Model::kAttributes] = {
    {CStatsBaseModule::kStrength, "Strength: %.2f / %.2f"},
    {CStatsBaseModule::kDexterity, "Dexterity: %.2f / %.2f"},
    {CStatsBaseModule::kCondition, "Condition: %.2f / %.2f"},
    {CStatsBaseModule::kPerception, "Perception: %.2f / %.2f"},
    {CStatsBaseModule::kIntellect, "Intellect: %.2f / %.2f"},
    {CStatsBaseModule::kWill, "Will: %.2f / %.2f"},
    {CStatsBaseModule::kCharisma, "Charisma: %.2f / %.2f"},
};

// A fixed-size field of the model as text: up to its first zero byte, never past its end.
std::string modelFieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// The sum of two counters, held within the int's range.
int counterSum(int32_t a, int32_t b) {
    // Widening one operand makes the addition itself 64 bits wide: 2147483647 + 1 is 2147483648
    // here and comes back as 2147483647, where an int addition would overflow.
    const int64_t sum = int64_t{a} + b;
    if (sum > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return sum < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min() : static_cast<int>(sum);
}

} // namespace

const char* heightText(float factor) {
    // Only the exact float matches: a factor that arithmetic has left one bit away from 1.1f ends
    // at "Height: N/A", as does a NaN.
    const uint32_t bits = std::bit_cast<uint32_t>(factor);
    if (bits == std::bit_cast<uint32_t>(0.9f)) {
        return "Height: low";
    }
    if (bits == std::bit_cast<uint32_t>(1.0f)) {
        return "Height: normal";
    }
    if (bits == std::bit_cast<uint32_t>(1.1f)) {
        return "Height: height";
    }
    return "Height: N/A";
}

void CStatsBaseModule::Bind(CinWnd* const* table) {
    // Comes before the rest, since the description boxes and titles below are put on the frames
    // bound here.
    BindWindows(table, kFrames, kBasePageName);
    // This box is handed to the base page, while the player description box is kept in this class
    // because Show fills it.
    SetDescriptionBox(MakeDescriptionBox(kDescriptionFrame, "StatsDescription"));
    m_pPlayerDescription = MakeDescriptionBox(kPlayerInfoFrame, "PlayerDescription");
    // A frame that is not there is passed over, and the remaining set-up still runs.
    if (CFrame* description = GetFrame(kDescriptionFrame)) {
        description->SetTitle("Description");
    }
    if (CFrame* playerInfo = GetFrame(kPlayerInfoFrame)) {
        playerInfo->SetTitle("Player Info");
        playerInfo->Show(false, false, CinWnd::kNow);
    }
    MakeTexts(kBaseTexts, kRows);
    HideRoot();
}

// Showing the root shows every window on it: the player-info frame is hidden again at once.
void CStatsBaseModule::Show(bool show) {
    CStatsPageModule::Show(show);
    if (CFrame* playerInfo = GetFrame(kPlayerInfoFrame); show && playerInfo) {
        playerInfo->Show(false, false, CinWnd::kNow);
    }
    if (show && m_pPlayerDescription && g_pPlayer) {
        // The limit is the number of characters shown, so a longer description is cut after 127
        // bytes; it must not exceed the size of m_szDescription. The text is read only here, so a
        // description changed while the page is open appears at the next Show.
        const std::string description = modelFieldText(g_pPlayer->m_szDescription, kDescriptionShown);
        m_pPlayerDescription->SetText(description.c_str());
    }
}

void CStatsBaseModule::Update() {
    const Model* player = g_pPlayer;
    if (!player) {
        return;
    }
    // sizeof gives the full length only while these fields are arrays; for a char pointer it would
    // give the pointer's size and cut the text there.
    const std::string name = modelFieldText(player->m_szName, sizeof player->m_szName);
    const std::string title = modelFieldText(player->m_szTitle, sizeof player->m_szTitle);
    // With an empty title the text ends in the space after the name.
    SetValue(kName, formatStatText("Name: %s %s", name.c_str(), title.c_str()).c_str());
    // %d needs an int, so both level values go through truncatedStat first; the load, pools and
    // attributes keep two decimals with %.2f.
    SetValue(kLevel, formatStatText("Level: %d / %d", truncatedStat(player->m_Level.fBonus),
                                    truncatedStat(player->m_Level.fTotal))
                         .c_str());
    SetValue(kExperience, formatStatText("Experience: %d", player->m_iExperienceTotal).c_str());
    SetValue(kHeight, heightText(player->m_fHeightFactor));
    SetValue(kWeight, "Weight: N/A");
    SetValue(kLoad,
             formatStatText("Load: %.2f / %.2f", player->m_Load.fBonus, player->m_Load.fTotal).c_str());
    // Each entry refers to the model's pool instead of copying it, which holds because the table
    // lives only for this call. The left number printed is the bonus field of the pool's maximum,
    // not its current content.
    const struct {
        int row;
        const char* format;
        const StatPool& pool;
    } pools[] = {
        {kPhysicalFatigue, "Physical Fatigue: %.2f / %.2f", player->m_PhysicalFatigue},
        {kMentalFatigue, "Mental Fatigue: %.2f / %.2f", player->m_MentalFatigue},
        {kHealth, "Health: %.2f / %.2f", player->m_Health},
    };
    for (const auto& pool : pools) {
        SetValue(pool.row,
                 formatStatText(pool.format, pool.pool.maximum.fBonus, pool.pool.Maximum()).c_str());
    }
    // The direction does not affect the page, as each pass sets a different row.
    for (int i = Model::kAttributes - 1; i >= 0; --i) {
        const StatValue& attribute = player->m_aAttributes[i];
        SetValue(kAttributeRows[i].row,
                 formatStatText(kAttributeRows[i].format, attribute.fBonus, attribute.fTotal).c_str());
    }
    // Deaths, like the kills below, are kept as two counters and shown as one sum; counterSum
    // stops at the int limits, so large counters do not turn into a negative number.
    SetValue(
        kTotalDeaths,
        formatStatText("Total Deaths: %d", counterSum(player->m_aiDeaths[0], player->m_aiDeaths[1])).c_str());
    SetValue(
        kTotalKills,
        formatStatText("Total Kills: %d", counterSum(player->m_aiKills[0], player->m_aiKills[1])).c_str());
    SetValue(kFame, formatStatText("Fame: %d", player->m_iFame).c_str());
}
