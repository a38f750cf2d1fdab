/*
 * Builds small layered race images in memory and walks the creation screens to a wanted point,
 * asserting at each stop that the expected screen is current and visible. The walks build on each
 * other: the way to the statistics screen first runs the way to the name screen. A test can also
 * swap the world logic's name list for a scripted one, which teardown swaps back.
 */
#include "tests/screens/CreationFixture.h"

#include "engine/PsdImage.h"
#include "logic/Model.h"
#include "logic/WorldLogic.h"
#include "tools/images/PsdWriter.h"
#include "ui/Button.h"

namespace {

// Layers "slotS_V" of 2 x 2 pixels: `counts[s - 1]` variants of slot s.
std::vector<uint8_t> raceImage(const std::vector<int>& counts) {
    std::vector<PsdTestLayer> layers;
    // Slots count from 1 and variants from 0: {2, 3, 0, 2, 2} gives slot1_0, slot1_1, slot2_0 to
    // slot2_2, nothing for slot 3, then slot4_0 and so on, 11 layers in all.
    for (size_t slot = 0; slot < counts.size(); ++slot) {
        for (int variant = 0; variant < counts[slot]; ++variant) {
            layers.push_back({0, 0, 2, 2, "slot" + std::to_string(slot + 1) + "_" + std::to_string(variant),
                              255, 200, 180, 160});
        }
    }
    return makePsd(4, 4, layers);
}

void loadImage(PsdImage& image, const std::vector<int>& counts) {
    const std::vector<uint8_t> bytes = raceImage(counts);
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(image.LoadFromMemory(bytes.data(), bytes.size()), 1);
}

} // namespace

void CreationScreenTest::SetUp() {
    ChoiceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(loadImage(g_RaceImageA, {2, 3, 0, 2, 2}));
    ASSERT_NO_FATAL_FAILURE(loadImage(g_RaceImageB, {2, 2, 2, 2, 2}));
    ASSERT_NO_FATAL_FAILURE(loadImage(g_RaceImageC, {2, 2, 2, 2, 2}));
    start = customize->GetStartScreen();
    stats = customize->GetStatsScreen();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stats, nullptr);
}

void CreationScreenTest::TearDown() {
    if (m_pScripted) {
        // The saved list goes back before the delete, so the world logic never points at a freed
        // list, and before the base teardown, while the player is still needed here.
        g_pPlayer->m_pOwner->m_pCharacterNames = m_pSavedNames;
        delete m_pScripted;
        m_pScripted = nullptr;
    }
    ChoiceTest::TearDown();
}

void CreationScreenTest::reachNameScreen() {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    click("Next");
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
    ASSERT_TRUE(start->GetRootWindow()->IsVisible());
}

void CreationScreenTest::reachStatsScreen(const char* name) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    type(name);
    click("Next");
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
    ASSERT_TRUE(stats->GetRootWindow()->IsVisible());
}

ScriptedNames& CreationScreenTest::scriptNames() {
    // Only the first call swaps; a second would otherwise save the scripted list as the original
    // and leak the first one.
    if (!m_pScripted) {
        WorldLogic* logic = g_pPlayer->m_pOwner;
        m_pSavedNames = logic->m_pCharacterNames;
        m_pScripted = new ScriptedNames(logic);
        logic->m_pCharacterNames = m_pScripted;
    }
    return *m_pScripted;
}

void CreationScreenTest::menuClick(const char* name) {
    const struct {
        const char* name;
        CButton* button;
    } buttons[] = {{"Next", options->GetNextButton()},
                   {"Back", options->GetBackButton()},
                   {"Cancel", options->GetCancelButton()},
                   {"Finish", options->GetFinishButton()}};
    for (const auto& button : buttons) {
        if (std::string(name) == button.name) {
            customize->OnClick(button.button);
            return;
        }
    }
    // An unknown name fails the test without ending it, and nothing is clicked.
    ADD_FAILURE() << "no menu button " << name;
}
