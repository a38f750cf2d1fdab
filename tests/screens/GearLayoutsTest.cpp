// The demo's layouts of the main panel and the equipment page read from the packed archive by the real
// loader (every slot a window of the type its module takes, nothing failing), and the Gear page drawn
// for real: the panel out after the Gear key, the body outline and the icons at their places, a half
// worn thing shaded over the panel, the information window's two lines.

#include "tests/screens/GearFixture.h"

#include "logic/ThingPresetCache.h"
#include "net/PlayerLogic.h"
#include "screens/ItemInfoWnd.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"

#include <string>
#include <vector>

namespace {

class GearLayoutsTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(GearLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    expectLayoutTypes(GetParam().file, GetParam().types);
}

std::vector<int> equipmentTypes() {
    std::vector<int> types(CEquipmentModule::kSlots, kWndPlain);
    types[CEquipmentModule::kStatsFrameSlot] = kWndFrame;
    return types;
}

INSTANTIATE_TEST_SUITE_P(Gear, GearLayoutsTest,
                         ::testing::Values(LayoutCase{"ui\\mainpanel.ui", {kWndSlide, kWndButton}},
                                           LayoutCase{"ui\\equipment.ui", equipmentTypes()}));

// The equipment page's placeholders lie where the module's icon list puts their icons: the names of
// the layout follow the list.
TEST_F(GearTest, ThePlaceholdersAreTheIconsPlacesInListOrder) {
    const char* places[] = {
        "Symbiont1Place", "QuickSlot1Place",  "Symbiont2Place",      "QuickSlot2Place",
        "Symbiont3Place", "QuickSlot3Place",  "Symbiont4Place",      "QuickSlot4Place",
        "Symbiont5Place", "QuickSlot5Place",  "Symbiont6Place",      "QuickSlot6Place",
        "HeadPlace",      "FacePlace",        "JewelleryBody1Place", "RightArmPlace",
        "RightHandPlace", "RightWeaponPlace", "RightJewelleryPlace", "JewelleryBody2Place",
        "LeftArmPlace",   "LeftHandPlace",    "LeftWeaponPlace",     "LeftJewelleryPlace",
        "TorsoPlace",     "WaistPlace",       "LegsPlace",           "FeetPlace"};
    for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
        ASSERT_NE(equipment()->GetPlaceholder(i), nullptr) << i;
        EXPECT_STREQ(equipment()->GetPlaceholder(i)->GetName(), places[i]) << i;
    }
}

class GearPictureTest : public GearGLTest {};

TEST_F(GearPictureTest, TheGearKeyShowsTheOutlineWithTheIconsAtTheirPlaces) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    // The sword half worn: shaded to alpha 151 over the panel.
    findThing(g_pPlayer->m_Worn, 501)->m_fCondition = 0.5f;
    type("e");
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_STREQ(equipment()->GetRootWindow()->GetStateTextureName(0), "hirudon.tga");
    ASSERT_NE(equipment()->GetRootWindow()->GetStateTexture(0), nullptr);
    const FRect root = screenRect(equipment()->GetRootWindow());
    EXPECT_FLOAT_EQ(root.left, 20.0f);
    EXPECT_FLOAT_EQ(root.top, 140.0f);
    // The outline's head, between the head icon and the face icon: a light grey tinted by the panel.
    const D3DCOLOR head = pixel(static_cast<int>(root.left) + 180, static_cast<int>(root.top) + 41);
    EXPECT_GT((head >> 8) & 0xFF, 0x60u) << std::hex << head;
    // Each worn thing's icon is drawn at its placeholder; an empty slot shows the panel colour.
    for (int slot : {0, 10, 12}) {
        const CItemIcon* icon = equipment()->IconOfSlot(slot);
        const FRect at = screenRect(icon);
        const FRect place = screenRect(icon->GetParent());
        EXPECT_FLOAT_EQ(at.left, place.left) << slot;
        EXPECT_FLOAT_EQ(at.top, place.top) << slot;
        EXPECT_GT(countPixelsUnlike(FRect{at.left + 3, at.top + 3, at.right - 3, at.bottom - 3},
                                    g_dwPanelColor, 24),
                  100)
            << "slot " << slot << " shows its picture";
    }
    const FRect empty = screenRect(equipment()->IconOfSlot(9));
    EXPECT_EQ(countPixelsUnlike(FRect{empty.left + 3, empty.top + 3, empty.right - 3, empty.bottom - 3},
                                g_dwPanelColor, 8),
              0)
        << "the feet's slot is empty";
    // The leather armour asks for level 2: worn but not equipped, it is shaded as one worn out. The quick
    // slot's count of uses.
    EXPECT_EQ(equipment()->IconOfSlot(6)->GetData(), 502);
    EXPECT_EQ(equipment()->IconOfSlot(6)->GetFixedAlpha(), 0x30000000u);
    EXPECT_STREQ(equipment()->IconOfSlot(12)->GetCountText(), "4");
    EXPECT_EQ(equipment()->IconOfSlot(10)->GetFixedAlpha(), 151u << 24);
    // The selection frame around the sword once it is clicked: a ring 6 pixels out of the icon.
    const FRect sword = screenRect(equipment()->IconOfSlot(10));
    const FRect ring{sword.left - 6, sword.top - 6, sword.right + 6, sword.top - 2};
    const int before =
        countPixelsUnlike(ring, pixel(static_cast<int>(ring.left) - 4, static_cast<int>(ring.top)));
    click("Weapon");
    frameFor(300);
    ASSERT_TRUE(equipment()->IconOfSlot(10)->IsMarked());
    EXPECT_GT(countPixelsUnlike(ring, pixel(static_cast<int>(ring.left) - 4, static_cast<int>(ring.top))),
              before + 40);
}

TEST_F(GearPictureTest, TheInformationWindowDrawsItsTwoLinesUnderTheOutline) {
    ASSERT_NO_FATAL_FAILURE(panelOut());
    CItemInfoWnd* view = equipment()->GetStatsView();
    ASSERT_TRUE(view->IsVisible());
    frameFor(600);
    const FRect s = screenRect(view);
    const auto isLine = [](D3DCOLOR c) { return colorNear(c, g_dwPanelLineColor, 8); };
    EXPECT_GE(countPixels(FRect{s.left + 4, s.top + 34, s.right - 4, s.top + 37}, isLine), 300);
    const FRect box = screenRect(view->GetDescriptionBox());
    EXPECT_GE(countPixels(FRect{box.left - 6, s.top + 36, box.left - 2, box.bottom}, isLine), 50);
}

} // namespace
