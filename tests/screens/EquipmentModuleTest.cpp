// The equipment page: its icons made on the placeholders of "ui\equipment.ui" with their names and
// tooltips, the icons rebuilt from what the local player wears (slots, hands, quick slots and belt,
// shade, uses left, slots without an icon, pictures of the wrong size), the statistics of a selected
// thing, a selection kept across an update, the take-off request of a double click with the server's
// answer, and the screen calls that refresh it.

#include "tests/screens/GearFixture.h"

#include "engine/InputStep.h"
#include "engine/TextureManager.h"
#include "logic/LogicServices.h"
#include "logic/ThingPresetCache.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ScreenCalls.h"
#include "tools/demogen/DemoImages.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <fstream>
#include <string>

namespace {

// Checks the equipment page against a table that pairs an icon's list position with its name,
// tooltip and body slot. Most cases put a thing on the global player with wear, let the page
// rebuild itself, and read the outcome from the icon that IconOfSlot or iconShowing returns. The
// player, the pending action and the texture manager are globals shared with the page, so cases
// that change them by hand put them back before they end. The double-click case runs against a
// test server and waits for its answer. The value here is the fixed alpha of an icon left empty by
// a rebuild.
constexpr D3DCOLOR kNoShade = 0x55000000;

// The icons in list order: name and tooltip byte for byte, and the body slot each shows.
const struct {
    // Names repeat ("Weapon" stands for slots 10 and 11), so a name alone does not identify an
    // icon; the slot does.
    const char* name;
    // The quotes are the single bytes 0x91 and 0x92, curly quotes in Windows-1252. A hex escape
    // takes in every hex digit after it, and here the "Q" and the space end it; text starting with
    // a digit or a letter from A to F would need a split literal.
    const char* tooltip;
    // The rows must stay in the page's own icon order, since the tests use one index for this
    // table, GetIcon and GetPlaceholder.
    int slot;
} kIcons[] = {
    {"Symbiont1", "Symbiont/Cybernetic Implant", 28},
    {"QuickSlot1", "\x91Quick Slot\x92 1", 12},
    {"Symbiont2", "Symbiont/Cybernetic Implant", 29},
    {"QuickSlot2", "\x91Quick Slot\x92 2", 13},
    {"Symbiont3", "Symbiont/Cybernetic Implant", 30},
    {"QuickSlot3", "\x91Quick Slot\x92 3", 14},
    {"Symbiont4", "Symbiont/Cybernetic Implant", 31},
    {"QuickSlot4", "\x91Quick Slot\x92 4", 15},
    {"Symbiont5", "Symbiont/Cybernetic Implant", 32},
    {"QuickSlot5", "\x91Quick Slot\x92 5", 16},
    {"Symbiont6", "Symbiont/Cybernetic Implant", 33},
    {"QuickSlot6", "\x91Quick Slot\x92 6", 17},
    {"HeadIcon", "Head Gear", 0},
    {"FaceIcon", "Face Gear", 1},
    {"JewelleryBody", "Jewellery - Slot 1", 50},
    {"Arm", "Right Arm Gear", 2},
    {"Hand", "Right Hand Gear", 4},
    {"Weapon", "Right Hand Weapon", 10},
    {"JewelleryHand", "Right Hand Jewellery", 44},
    {"JewelleryBody", "Jewellery - Slot 2", 51},
    {"Arm", "Left Arm Gear", 3},
    {"Hand", "Left Hand Gear", 5},
    {"Weapon", "Left Hand Weapon", 11},
    {"JewelleryHand", "Left Hand Jewellery", 47},
    {"TorsoIcon", "Torso Gear", 6},
    {"WaistIcon", "Waist Gear", 7},
    {"LegsIcon", "Leg Gear", 8},
    {"FeetIcon", "Boots/Shoes", 9},
};

// The placeholders drawn opaque: the head's, the face's and the two arms'.
bool opaquePlaceholder(const char* name) {
    // Held as a std::string so that == compares the text and not the pointers.
    const std::string n = name;
    return n == "HeadPlace" || n == "FacePlace" || n == "RightArmPlace" || n == "LeftArmPlace";
}

// Searches the demo content's icon list by number; the qualified demo::kIcons is that list, not
// the table above. An unknown number gives an empty string and not null, so callers can build a
// std::string from the result.
const char* iconRecordName(int32_t icon) {
    for (const demo::NamedRecord& record : demo::kIcons) {
        if (record.number == icon) {
            return record.name;
        }
    }
    return "";
}

class EquipmentTest : public GearTest {
protected:
    // The id must be one the cache can find, because the result is dereferenced at once. The
    // presets used this way come with the demo content, while the update table builds its own
    // through preset.
    ThingPreset& demoPreset(int32_t id) { return *g_pPlayerLogic->m_pThingPresetCache->Get(id); }
};

TEST_F(EquipmentTest, BindMakesAnIconWithItsTooltipOnEveryPlaceholder) {
    CEquipmentModule* page = equipment();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetModuleId(), 12);
    ASSERT_NE(page->GetRootWindow(), nullptr);
    EXPECT_EQ(page->GetPortraitWindow(), page->GetRootWindow());
    EXPECT_EQ(page->GetRootWindow()->GetColor(), g_dwPanelColor);
    EXPECT_FALSE(page->GetRootWindow()->IsVisible());
    // Taken from the first placeholder and then expected of every icon, so all icons must share
    // one depth. The steps are 0.01: placeholder d, icon d - 0.01, icon frame d - 0.02.
    const float iconDepth = page->GetPlaceholder(0)->GetDepth() - 0.01f;
    for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
        CItemIcon* icon = page->GetIcon(i);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_STREQ(icon->GetName(), kIcons[i].name) << i;
        EXPECT_STREQ(icon->GetTooltip(), kIcons[i].tooltip) << i;
        // The way back from slot to icon must agree with the list order; the other tests reach
        // their icons through it.
        EXPECT_EQ(page->IconOfSlot(kIcons[i].slot), icon) << i;
        CinWnd* placeholder = page->GetPlaceholder(i);
        EXPECT_EQ(icon->GetParent(), placeholder) << i;
        EXPECT_EQ(placeholder->GetChild(0), icon) << i;
        EXPECT_FLOAT_EQ(icon->GetDepth(), iconDepth) << i;
        EXPECT_EQ(icon->GetColor(), 0xFF7CA070u) << i;
        EXPECT_FALSE(icon->IsVisible()) << i;
        EXPECT_NE(icon->GetCountTextWindow(), nullptr) << i;
        // Asserted, not just expected, because the next lines dereference child 0.
        ASSERT_EQ(icon->GetChildCount(), 1) << i;
        EXPECT_STREQ(icon->GetChild(0)->GetName(), "iconframe");
        EXPECT_FLOAT_EQ(icon->GetChild(0)->GetDepth(), iconDepth - 0.01f);
    }
    // One selection frame for the marked icon: "selicon.tga" (36 x 36) with 4 pixels on every side.
    const CinWnd* selection = page->GetSelectionFrame();
    ASSERT_NE(selection, nullptr);
    EXPECT_STREQ(selection->GetName(), "InventorySelectionWindow");
    EXPECT_NE(selection->GetStateTexture(0), nullptr);
    // 36 pixels of picture plus 4 on the left and 4 on the right make 44; the height adds up the
    // same way.
    EXPECT_FLOAT_EQ(rectOf(selection).Width(), 44.0f);
    EXPECT_FLOAT_EQ(rectOf(selection).Height(), 44.0f);
    // The icons share one frame window, so marking another icon moves the frame instead of showing
    // a second one.
    for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
        EXPECT_EQ(page->GetIcon(i)->GetSelectionFrame(), selection) << i;
    }
    EXPECT_EQ(debugLog().find("the selected icon has no frame"), std::string::npos);
    // Slots 18 and 27 bound the gap in the table, which goes from the quick slots' 17 straight to
    // the symbionts' 28. A slot without an icon gives null, so callers have to test the result.
    EXPECT_EQ(page->IconOfSlot(18), nullptr);
    EXPECT_EQ(page->IconOfSlot(27), nullptr);
    // The information window over the frame's place, 10 higher, a window of the UI manager's list.
    CItemInfoWnd* view = page->GetStatsView();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetName(), "StatsView");
    EXPECT_EQ(view->GetParent(), page->GetRootWindow());
    EXPECT_EQ(rectOf(view), (FRect{0, 252, 360, 360}));
    // Being a child of the root window is not enough: the view must also be found in the manager's
    // own list, which is walked by index and compared by pointer.
    bool listed = false;
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        listed = listed || ui->GetWindow(i) == view;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(debugLog().find("Equipment module: layout entry"), std::string::npos);
}

// Right after binding (the video options colour every plain window anew once the screens are loaded):
// the head's, the face's and the arms' placeholders take the panel colour opaque, the others with
// alpha 0.
TEST_F(EquipmentTest, BindColoursThePlaceholders) {
    // A second page, loaded here and read at once, so the colours seen are those that loading gave
    // it.
    CEquipmentModule fresh;
    ui->LoadModuleLayout(&fresh, "ui\\equipment.ui", CEquipmentModule::kSlots);
    for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
        CinWnd* placeholder = fresh.GetPlaceholder(i);
        ASSERT_NE(placeholder, nullptr) << i;
        // Only the alpha differs between placeholders. The mask removes the panel colour's own
        // alpha before the expected one is put in, so an opaque placeholder is 0xFF over the
        // panel's red, green and blue, and the others have 0 over the same three bytes.
        const D3DCOLOR alpha = opaquePlaceholder(placeholder->GetName()) ? 0xFF000000 : 0;
        EXPECT_EQ(placeholder->GetColor(), alpha | (g_dwPanelColor & 0x00FFFFFF)) << placeholder->GetName();
    }
    EXPECT_EQ(fresh.GetRootWindow()->GetColor(), g_dwPanelColor);
}

// One worn thing and the icon expected to show it. The fields down to useCost feed the preset, the
// slot table and the quick slots; the rest is what the rebuilt icon must report.
struct UpdateCase {
    // Becomes the test's name suffix, so GoogleTest requires it to be unique and made of letters,
    // digits and underscores.
    const char* name;
    int presetSlot;
    int presetAltSlot;
    int wornIn;        // the slot of the slot table that holds it, -1 none
    int quickPosition; // its place among the quick slots, -1 none
    float condition;
    bool equipped;
    // The share of the condition that one use takes. The count shown is condition / useCost: 1.0 /
    // 0.25 gives "4" and 0.5 / 0.25 gives "2". With a cost of 0 the count text stays empty.
    float useCost;
    int shownIn; // the body slot whose icon shows it; -1 none
    bool shaded;
    D3DCOLOR shade;
    const char* count;
};

class EquipmentUpdateTable : public EquipmentTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(EquipmentUpdateTable, PutsTheWornThingOnItsIconShadedAndCounted) {
    const UpdateCase& c = GetParam();
    ThingPreset& made = preset(c.presetSlot, c.useCost, demo::kIconHelmet);
    // Set before wear, so the thing is already worn under its alternative slot when Update looks
    // for its icon.
    made.m_cAltSlot = static_cast<int8_t>(c.presetAltSlot);
    constexpr int32_t kId = 4242;
    Thing* thing = wear(made, kId, c.wornIn, c.condition, c.equipped);
    if (c.quickPosition >= 0) {
        // A quick-slot position counts from 0 and starts at body slot 12: position 2 is shown in
        // slot 14, while position 7 would be slot 19, which has no icon.
        g_pPlayer->m_apQuickSlots[c.quickPosition] = thing;
    }
    equipment()->Update();
    CItemIcon* icon = iconShowing(kId);
    if (c.shownIn < 0) {
        EXPECT_EQ(icon, nullptr);
    } else {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon, equipment()->IconOfSlot(c.shownIn));
        EXPECT_NE(icon->GetStateTexture(0), nullptr);
        EXPECT_EQ(icon->IsFixedAlphaOn(), c.shaded);
        EXPECT_EQ(icon->GetFixedAlpha(), c.shade);
        EXPECT_STREQ(icon->GetCountText(), c.count);
    }
    // Every other icon is empty.
    for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
        CItemIcon* other = equipment()->GetIcon(i);
        // When the thing is shown nowhere, icon is null and this skips nothing, so the whole page
        // must be empty.
        if (other != icon) {
            EXPECT_EQ(other->GetData(), -1) << i;
            EXPECT_EQ(other->GetStateTexture(0), nullptr) << i;
            EXPECT_FALSE(other->IsFixedAlphaOn()) << i;
            EXPECT_EQ(other->GetFixedAlpha(), kNoShade) << i;
            EXPECT_STREQ(other->GetCountText(), "") << i;
        }
    }
    // Clears the pointer before the thing is taken off, so no quick slot still refers to it. A
    // position of -1 becomes 0, which writes null to an entry this case never filled.
    g_pPlayer->m_apQuickSlots[std::max(c.quickPosition, 0)] = nullptr;
    takeOff(thing);
}

// The alpha byte runs from 0x30 (48) at condition 0 to 0xFF (255) at condition 1. Half worn is 48
// + 0.5 x 207 = 151.5, cut to the 151 used in the table.
constexpr D3DCOLOR kNew = 0xFF000000;
constexpr D3DCOLOR kWornOut = 0x30000000;

// A thing with preset slot 12 follows its quick-slot position first and the slot holding it
// second: held in 12 at position 2 it shows in 14, held in 15 without a position it shows in 15.
// Presets for slots 13 and 17 show nowhere, although those slots have icons. A thing not equipped
// gets the worn-out shade even at full condition. Slot 44 is drawn without a shade, whereas the
// jewellery in slot 51 has one.
INSTANTIATE_TEST_SUITE_P(
    Slots, EquipmentUpdateTable,
    ::testing::Values(
        UpdateCase{"head", 0, -1, 0, -1, 1.0f, true, 0.0f, 0, true, kNew, ""},
        UpdateCase{"in_the_first_hand", 10, 11, 10, -1, 1.0f, true, 0.0f, 10, true, kNew, ""},
        UpdateCase{"in_the_second_hand", 10, 11, 11, -1, 1.0f, true, 0.0f, 11, true, kNew, ""},
        UpdateCase{"second_hand_by_alternative", -1, 11, 11, -1, 1.0f, true, 0.0f, 11, true, kNew, ""},
        UpdateCase{"alternative_slot", -1, 5, 5, -1, 1.0f, true, 0.0f, 5, true, kNew, ""},
        UpdateCase{"quick_slot_by_position", 12, -1, 12, 2, 1.0f, true, 0.0f, 14, true, kNew, ""},
        UpdateCase{"quick_slot_without_icon", 12, -1, 12, 7, 1.0f, true, 0.0f, -1, true, kNew, ""},
        UpdateCase{"belt_slot", 12, -1, 15, -1, 1.0f, true, 0.0f, 15, true, kNew, ""},
        UpdateCase{"neither_belt_nor_quick", 12, -1, -1, -1, 1.0f, true, 0.0f, -1, true, kNew, ""},
        UpdateCase{"slot_13", 13, -1, 13, -1, 1.0f, true, 0.0f, -1, true, kNew, ""},
        UpdateCase{"slot_17", 17, -1, 17, -1, 1.0f, true, 0.0f, -1, true, kNew, ""},
        UpdateCase{"slot_18", 18, -1, 18, -1, 1.0f, true, 0.0f, -1, true, kNew, ""},
        UpdateCase{"slot_27", 27, -1, 27, -1, 1.0f, true, 0.0f, -1, true, kNew, ""},
        UpdateCase{"symbiont", 28, -1, 28, -1, 1.0f, true, 0.0f, 28, true, kNew, ""},
        UpdateCase{"jewellery", 51, -1, 51, -1, 1.0f, true, 0.0f, 51, true, kNew, ""},
        UpdateCase{"worn_out", 6, -1, 6, -1, 0.0f, true, 0.0f, 6, true, kWornOut, ""},
        UpdateCase{"half_worn", 6, -1, 6, -1, 0.5f, true, 0.0f, 6, true, 151u << 24, ""},
        UpdateCase{"not_equipped", 6, -1, 6, -1, 1.0f, false, 0.0f, 6, true, kWornOut, ""},
        UpdateCase{"first_hand_jewellery", 44, -1, 44, -1, 0.5f, true, 0.0f, 44, false, 0, ""},
        UpdateCase{"four_uses", 1, -1, 1, -1, 1.0f, true, 0.25f, 1, true, kNew, "4"},
        UpdateCase{"two_uses", 1, -1, 1, -1, 0.5f, true, 0.25f, 1, true, 151u << 24, "2"}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// A picture of another size than 32 x 32 is given back: the icon shows the thing without a picture.
TEST_F(EquipmentTest, AnIconPictureThatIsNot32By32LeavesTheIconWithoutTexture) {
    const std::string file = std::string(iconRecordName(demo::kIconHelmet)) + ".tga";
    const std::vector<uint8_t> bytes = encodeTga(selectionPicture());
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the texture manager reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Loaded under the helmet icon's own file name and held until after the update, so the page
    // meets this picture when it asks for the helmet's.
    IDirect3DTexture8* large = g_pTextureManager->addTexture(file.c_str(), device, -1, 1);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(equipment()->loadIconTexture32(demo::kIconHelmet), nullptr);
    Thing* helmet = wear(demoPreset(demo::kPresetHelmet), 503, 0);
    equipment()->Update();
    CItemIcon* head = equipment()->IconOfSlot(0);
    // The icon still holds the thing's id and its shade. A missing picture must not be taken for
    // an empty slot, which is recognised by data of -1.
    EXPECT_EQ(head->GetData(), 503);
    EXPECT_EQ(head->GetStateTexture(0), nullptr);
    EXPECT_TRUE(head->IsFixedAlphaOn());
    takeOff(helmet);
    g_pTextureManager->releaseTexture(large);
    // Another icon has its own picture of 32 x 32, not the stand-in.
    IDirect3DTexture8* sword = equipment()->loadIconTexture32(demo::kIconSword);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(std::string(g_pTextureManager->getTextureName(sword)),
              std::string(iconRecordName(demo::kIconSword)) + ".tga");
    // The test gives back the texture it received from loadIconTexture32, as it did with the one
    // it added itself.
    g_pTextureManager->releaseTexture(sword);
}

TEST_F(EquipmentTest, ASelectedIconShowsItsThingsStatisticsAndAfterAnUpdateTheThingNowThere) {
    // A fatal failure inside a helper only leaves that helper; the macro ends the test too, so no
    // click is sent to a panel that did not come out.
    ASSERT_NO_FATAL_FAILURE(panelOut());
    Thing* sword = wear(demoPreset(demo::kPresetSword), 501, 10);
    equipment()->Update();
    frameFor(300);
    // Two icons have this name; the checks below expect the right hand's, slot 10, which comes
    // first in the list.
    click("Weapon");
    frameFor(300);
    CItemInfoWnd* view = equipment()->GetStatsView();
    CItemIcon* weapon = equipment()->IconOfSlot(10);
    EXPECT_EQ(equipment()->GetSelectedIcon(), weapon);
    EXPECT_TRUE(weapon->IsMarked());
    EXPECT_TRUE(view->IsVisible());
    EXPECT_STREQ(view->GetTitle()->GetText(), "Sword\n");
    // The sword: weapon 5 + 20 x 1.2 = 29 (above 20: "POOR"), armour 0, weight 8, durability 100.
    EXPECT_STREQ(view->GetStats()->GetText(), "WEAPON: POOR\nARMOR: N/A\nWEIGHT: 8\nDURABILITY: 100\n");
    EXPECT_NE(std::string(view->GetDescriptionBox()->Text()).find("plain steel sword"), std::string::npos)
        << view->GetDescriptionBox()->Text();

    // Another sword in the same hand: the update selects the icon again, with the new thing.
    takeOff(sword);
    ThingPreset& axeLike = preset(10, 0.0f, demo::kIconAxe);
    // The values differ from the sword's in each line that should change: 70 turns POOR into GOOD,
    // the weight goes from 8 to 15 and the durability from 100 to 50. Text left over from the
    // sword would fail.
    axeLike.m_fWeaponValue1 = 70.0f;
    axeLike.m_uWeight = 15;
    axeLike.m_fDurability = 50.0f;
    Thing* other = wear(axeLike, 777, 10);
    equipment()->Update();
    // The selection belongs to the icon and not to the thing, so it outlives the exchange, and the
    // window must be filled again from id 777.
    EXPECT_EQ(equipment()->GetSelectedIcon(), weapon);
    EXPECT_EQ(weapon->GetData(), 777);
    // The title is the name followed by a line end; for this preset only the line end remains.
    EXPECT_STREQ(view->GetTitle()->GetText(), "\n");
    EXPECT_STREQ(view->GetStats()->GetText(), "WEAPON: GOOD\nARMOR: N/A\nWEIGHT: 15\nDURABILITY: 50\n");

    // An icon without a thing: the window goes and nothing stays selected.
    click("HeadIcon");
    frameFor(300);
    EXPECT_EQ(equipment()->GetSelectedIcon(), nullptr);
    EXPECT_FALSE(weapon->IsMarked());
    EXPECT_FALSE(equipment()->IconOfSlot(0)->IsMarked());
    EXPECT_FALSE(view->IsVisible());
    takeOff(other);
}

TEST_F(EquipmentTest, ShowingForgetsTheSelectionAndHidingTakesTheWindowAlong) {
    Thing* sword = wear(demoPreset(demo::kPresetSword), 501, 10);
    ASSERT_NO_FATAL_FAILURE(panelOut());
    // No Update is called here. The icon must already hold the sword at this point, because a
    // click on an empty icon selects nothing.
    click("Weapon");
    ASSERT_EQ(equipment()->GetSelectedIcon(), equipment()->IconOfSlot(10));
    equipment()->Show(false);
    EXPECT_EQ(equipment()->GetSelectedIcon(), nullptr);
    EXPECT_FALSE(equipment()->GetRootWindow()->IsVisible());
    EXPECT_FALSE(equipment()->GetStatsView()->IsVisible());
    equipment()->Show(true);
    // The statistics window returns with the page, although hiding cleared the selection.
    EXPECT_TRUE(equipment()->GetStatsView()->IsVisible());
    EXPECT_EQ(equipment()->IconOfSlot(10)->GetData(), 501);
    // A double click on an empty icon asks for nothing.
    g_iPendingAction = 0;
    equipment()->OnItemActivate(equipment()->IconOfSlot(0));
    EXPECT_EQ(g_iPendingAction, 0);
    // Called directly in place of a double click. The request is left in globals: the step in
    // g_iPendingAction and the thing's id as the first parameter.
    equipment()->OnItemActivate(equipment()->IconOfSlot(10));
    EXPECT_EQ(g_iPendingAction, CEquipmentModule::kTakeOffStep);
    EXPECT_EQ(g_aPendingActionParams[0], 501);
    // Withdraws the request so that nothing acts on it after the test.
    g_iPendingAction = 0;
    takeOff(sword);
}

// In the world: the helmet double-clicked comes off (request 864 with its id), the server's answer 64
// takes it off and the page shows its slot empty.
TEST_F(EquipmentTest, ADoubleClickOnTheHelmetAsksToTakeItOffAndTheSlotEmpties) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    type("e");
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    CItemIcon* head = equipment()->IconOfSlot(0);
    ASSERT_EQ(head->GetData(), 503);
    EXPECT_EQ(equipment()->IconOfSlot(6)->GetData(), 502) << "the leather armour on the torso";
    EXPECT_EQ(equipment()->IconOfSlot(10)->GetData(), 501);
    EXPECT_EQ(equipment()->IconOfSlot(12)->GetData(), 504) << "the potion in the belt";
    EXPECT_STREQ(equipment()->IconOfSlot(12)->GetCountText(), "4");
    doubleClick("HeadIcon");
    // Run again while frames pass, it searches the packets the test server has received for a
    // request with both the step and the helmet's id; another request does not satisfy it.
    const auto asked = [&] {
        for (const testserver::ClientPacket& packet : receivedPackets()) {
            if (packet.kind == testserver::ClientPacket::Kind::Request && packet.stepId == 864 &&
                packet.value == 503) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(frameUntil(asked, 200, 100));
    // Waited for only after the request was seen. Asked earlier, the flag could still be 0 from
    // before the double click, and the slots would be read before the answer.
    ASSERT_TRUE(frameUntil([&] { return g_pPlayer->m_bRequestPending == 0; }, 200, 100));
    EXPECT_EQ(head->GetData(), -1);
    EXPECT_EQ(head->GetStateTexture(0), nullptr);
    EXPECT_EQ(findThing(g_pPlayer->m_Worn, 503), nullptr);
    // The helmet moves from the worn things to the backpack under the same id; it is not lost.
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 503), nullptr);
}

TEST_F(EquipmentTest, TheScreenCallsRefreshThePageAndAreSkippedWithoutIt) {
    NetScreenCalls calls;
    addScreenNetCalls(calls);
    LogicServices services;
    addScreenLogicServices(services);
    // Both entries are called through below, so a missing one has to end the test here.
    ASSERT_NE(calls.equipmentRefresh, nullptr);
    ASSERT_NE(services.refreshItemScreens, nullptr);
    Thing* helmet = wear(demoPreset(demo::kPresetHelmet), 503, 0);
    calls.equipmentRefresh();
    EXPECT_EQ(equipment()->IconOfSlot(0)->GetData(), 503);
    takeOff(helmet);
    services.refreshItemScreens();
    EXPECT_EQ(equipment()->IconOfSlot(0)->GetData(), -1);
    // With the page taken out of the UI manager both calls must find nothing to refresh and
    // return. There is no value to compare: reaching the end is the check.
    ui->SetModule(UIModuleKind::Equipment, nullptr);
    calls.equipmentRefresh();
    services.refreshItemScreens();
}

} // namespace
