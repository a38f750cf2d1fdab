// The inventory drawn for real: beyond the right edge until shown, then slid in with the chosen
// category's things in their order (each icon's own picture in its cell), the status line's text inside
// its line, and a chosen thing's information over the description area.

#include "tests/screens/ItemsFixture.h"

#include "screens/ItemInfoWnd.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <cstdlib>
#include <vector>

namespace {

// The hue an icon's top shows, tinted by the panel colour: each of the pictures below has its own.
enum class Hue { Red, Green, Blue, Yellow, Other };

Hue hueOf(D3DCOLOR pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    if (r > g + 20 && r > b + 20) {
        return Hue::Red;
    }
    if (b + 3 >= g && b > r + 20) {
        return Hue::Blue;
    }
    if (r > b + 40 && g > b + 40 && std::abs(r - g) < 30) {
        return Hue::Yellow;
    }
    if (g > r + 30 && g > b + 30) {
        return Hue::Green;
    }
    return Hue::Other;
}

class InventoryPictures : public ItemsGLTest {
protected:
    int drawn(const FRect& rect) { return countPixelsUnlike(rect, kBackground); }
};

TEST_F(InventoryPictures, ThePanelSlidesInWithTheThingsInTheirOrder) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    emptyPlayer();
    // Icons: the skill (blue), the ring (yellow), the potion (red), the shop (green); their ids in
    // another order than the ordering values.
    carry(preset(0, "@Potion", 0, 3, demo::kIconHealthPotion), 1001);
    carry(preset(0, "@Shop", 1, 0, demo::kIconShop), 1002);
    carry(preset(0, "@Skill", -1, 0, demo::kIconSkill), 1003);
    carry(preset(0, "@Ring", 0, 2, demo::kIconRing), 1004);
    frame();
    const FRect place{500, 0, 800, 288};
    const FRect upper{500, 0, 800, 230};
    EXPECT_EQ(drawn(upper), 0);
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    click("Weapons");
    frameFor(600);
    const FRect panel = screenRect(inventoryPanel());
    EXPECT_NEAR(panel.left, place.left, 0.01f);
    EXPECT_NEAR(panel.right, place.right, 0.01f);
    EXPECT_NEAR(panel.top, place.top, 0.01f);
    // All but the rounded corners.
    EXPECT_GT(drawn(place), 300 * 288 - 200);
    const std::vector<CItemIcon*> shown = listIcons(inventory()->GetBackpackList());
    ASSERT_EQ(shown.size(), 4u);
    const Hue expected[] = {Hue::Blue, Hue::Yellow, Hue::Red, Hue::Green};
    for (size_t i = 0; i < shown.size(); ++i) {
        const FRect cell = screenRect(shown[i]);
        // The list's cells start 4 in from its corner at (508, 38).
        EXPECT_NEAR(cell.left, 512.0f + 36.0f * static_cast<float>(i), 0.01f);
        EXPECT_NEAR(cell.top, 42.0f, 0.01f);
        const D3DCOLOR top = pixel(static_cast<int>(cell.left) + 16, static_cast<int>(cell.top) + 4);
        EXPECT_EQ(hueOf(top), expected[i]) << i << " " << std::hex << top;
    }
}

// The status line's text lies inside its line in the panel text colour; a chosen thing's title and
// statistics show over the description area.
TEST_F(InventoryPictures, TheStatusLineAndAChosenThingsInformationAreDrawn) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    frameFor(600);
    const FRect line = screenRect(inventory()->GetStatusLine());
    const auto dark = [](D3DCOLOR pixel) { return colorNear(pixel, g_dwPanelTextColor, 60); };
    EXPECT_GT(countPixels(line, dark), 40);
    // "Cash: 120, Current load: 29" ends well before the line does.
    EXPECT_EQ(countPixels(FRect{line.left + 170, line.top, line.right, line.bottom}, dark), 0);
    const FRect area = screenRect(inventory()->GetBackground());
    const int before = countPixels(area, dark);
    click(listIcons(inventory()->GetBackpackList())[0]);
    frameFor(600);
    EXPECT_TRUE(inventory()->GetStatsView()->IsVisible());
    EXPECT_GT(countPixels(area, dark), before + 100);
}

} // namespace
