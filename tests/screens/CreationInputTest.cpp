// A character made through the creation screens as a player makes one: New on the free slot, another
// race, a name and a title typed (Tab between them), a head and a colour, the points dealt with the
// "+" buttons, Finish. The server reads the record of command 752, the next character list holds the
// name in the third slot, and Play on it enters the world as that character, with nothing worn and what
// the server gives a new character in its backpack.

#include "tests/screens/CreationFixture.h"

#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "net/PlayerLogic.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoSkills.h"
#include "ui/EditBox.h"
#include "ui/TextButton.h"

#include <string>
#include <vector>

namespace {

using testserver::ClientPacket;

class CreationInputTest : public CreationScreenTest {
protected:
    // The records of command 752 the server read.
    std::vector<character::NewCharacter> storedRecords() const {
        std::vector<character::NewCharacter> records;
        for (const ClientPacket& packet : receivedPackets()) {
            character::NewCharacter made;
            if (packet.kind == ClientPacket::Kind::Command &&
                packet.stepId == PlayerLogic::kNewCharacterStep &&
                character::readNewCharacter(packet.payload, made)) {
                records.push_back(made);
            }
        }
        return records;
    }
};

TEST_F(CreationInputTest, ACharacterTypedAndDealtIsStoredAndPlayed) {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    click("ArrowRight1");
    const int made = race->GetRace();
    ASSERT_EQ(made, 1);
    click("Next");
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
    // The name, Tab, the title (the typed case kept), Tab back to the name.
    type("Rowan");
    tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(ui->GetFocusWindow(), start->GetTitleBox());
    type("the Bold");
    tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(ui->GetFocusWindow(), start->GetNameBox());
    EXPECT_EQ(textOf(start->GetNameBox()), "Rowan");
    EXPECT_EQ(textOf(start->GetTitleBox()), "the Bold");
    click(start->GetDescriptionBox());
    type("A quiet man.");
    click("ArrowRight1");
    click(start->GetRowButton(0, CCustomizeStartModule::kColourUp));
    const character::Appearance chosen = [] {
        character::Appearance bytes{};
        std::copy(std::begin(g_pPlayer->m_Appearance.aBytes), std::end(g_pPlayer->m_Appearance.aBytes),
                  bytes.begin());
        return bytes;
    }();
    click("Next");
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
    // "+" on Strength and on its experience are the first and third "ModifyStats" of the screen; the other
    // points go on the other rows (HumanM: 10 stat points, 30 experience percents).
    click("ModifyStats", 1);
    click("ModifyStats", 3);
    EXPECT_EQ(stats->GetAdded(0), 1.0f);
    EXPECT_EQ(stats->GetAdded(7), 10.0f);
    for (int i = 0; i < 9; ++i) {
        click(
            stats->GetButton(1 + i % 6, CCustomizeStatsModule::kAttributePair, CCustomizeStatsModule::kPlus));
    }
    for (int row : {1, 2}) {
        click(stats->GetButton(row, CCustomizeStatsModule::kExperiencePair, CCustomizeStatsModule::kPlus));
    }
    ASSERT_EQ(g_pStartRaceParameters->fAttributePointsLeft, 0.0f);
    ASSERT_EQ(g_pStartRaceParameters->fWeightPointsLeft, 0.0f);
    click("Finish");
    ASSERT_TRUE(frameUntil([&] { return !storedRecords().empty(); }, 400, 20));
    const character::NewCharacter record = storedRecords().front();
    EXPECT_EQ(record.modelId, 0u);
    EXPECT_EQ(record.type, made);
    EXPECT_EQ(record.name, "Rowan");
    EXPECT_EQ(record.title, "the Bold");
    EXPECT_EQ(record.firstText, "A quiet man.");
    EXPECT_EQ(record.appearance, chosen);
    EXPECT_EQ(record.bonuses, (std::array<float, 7>{1.0f, 2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(record.weightBonuses, (std::array<float, 7>{10.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    // The list comes again with the new character in the third slot.
    ASSERT_TRUE(frameUntil(
        [&] {
            return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr &&
                   textOf(choice->GetNameBox(2)) == "Rowan";
        },
        400, 350));
    settle();
    // The slot of New stays chosen: Play plays the new character.
    EXPECT_EQ(choice->GetChosenSlot(), 3);
    EXPECT_EQ(choice->GetChosenCharacterId(), testserver::BasicScenario::kCreatedId);
    clickAction(CChooseCharacterModule::kPlay);
    ASSERT_TRUE(frameUntil([&] { return ui->m_iState == kStateGame; }, 400, 350));
    EXPECT_STREQ(g_pPlayer->m_szName, "Rowan");
    EXPECT_STREQ(g_pPlayer->m_szTitle, "the Bold");
    EXPECT_EQ(g_pPlayer->m_iId, testserver::BasicScenario::kCreatedId);
    EXPECT_EQ(g_pPlayer->m_iType, made);
    EXPECT_EQ(g_pPlayer->m_aAttributes[0].fBonus, 1.0f);
    EXPECT_EQ(g_pPlayer->m_Appearance.aBytes[2], chosen[2]);
    EXPECT_EQ(g_pPlayer->m_Backpack.Count(), static_cast<int>(createdCarriedThings().size()));
    EXPECT_EQ(g_pPlayer->m_Worn.Count(), 0);
    // It holds the sword skill at the level of its first step, and that step (the blade's blow): it can
    // strike with the sword it starts with.
    const ModelSkill* sword = g_pPlayer->FindSkill(demo::kSkillLightWeapon);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->m_fLevel, static_cast<float>(demoFirstStepLevel(demo::kSkillLightWeapon, made)));
    const ActionInstance* blow = g_pPlayer->m_Steps.Find(demo::kStepBladeAttack);
    ASSERT_NE(blow, nullptr);
    EXPECT_EQ(blow->m_iStepId, demo::kStepBladeAttack);
}

} // namespace
