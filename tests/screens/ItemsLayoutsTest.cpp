// The demo's layouts of the inventory and the trade page read from the packed archive by the real loader:
// every slot a window of the type its module takes, nothing failing.

#include "tests/screens/ScreenFixture.h"

#include "screens/InventoryModule.h"

#include <vector>

namespace {

class ItemsLayoutsTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ItemsLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    expectLayoutTypes(GetParam().file, GetParam().types);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemsLayoutsTest,
    ::testing::Values(LayoutCase{"ui\\inventory.ui",
                                 {kWndSlide, kWndPlain, kWndButton, kWndButton, kWndListView, kWndButton,
                                  kWndButton, kWndButton, kWndButton, kWndButton, kWndListView, kWndButton,
                                  kWndStaticText}},
                      LayoutCase{"ui\\trade.ui",
                                 {kWndPlain, kWndFrame, kWndListView, kWndEditBox, kWndListView, kWndEditBox,
                                  kWndTextButton, kWndTextButton, kWndTextButton}}));

} // namespace
