// The inventory under the server's extended reports: a report that only repeats refused things costs the
// frame less than one refresh of the inventory, with a full backpack and a full pile of found things.

#include "tests/screens/ItemsFixture.h"

#include "logic/PlayerClient.h"
#include "logic/ThingLimit.h"
#include "net/NetScreens.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/ItemRecords.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class InventoryReportTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        s_Real = netScreenCalls();
        s_iRefreshes = 0;
        NetScreenCalls counted = s_Real;
        counted.inventoryRefresh = [] {
            ++s_iRefreshes;
            s_Real.inventoryRefresh();
        };
        counted.inventoryShow = [] {
            ++s_iRefreshes;
            s_Real.inventoryShow();
        };
        setNetScreenCalls(counted);
        m_iStage = g_iStartInforamtionsStatus;
        g_iStartInforamtionsStatus = 0;
    }
    void TearDown() override {
        g_iStartInforamtionsStatus = m_iStage;
        setNetScreenCalls(s_Real);
        ItemsTest::TearDown();
    }

    // The milliseconds the player logic takes for a world update with a report of these records.
    double dispatchMs(const std::vector<testserver::Bytes>& records) {
        const testserver::Bytes message =
            testserver::worldUpdateMessage({}, testserver::extendedReport(m_uSequence++, records));
        const auto start = std::chrono::steady_clock::now();
        g_pPlayerLogic->Dispatch(message.data(), static_cast<int>(message.size()));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The inventory's refreshes and shows that the screen calls asked for.
    static int s_iRefreshes;

private:
    static NetScreenCalls s_Real;
    int m_iStage = 0;
    uint32_t m_uSequence = 0x101;
};

int InventoryReportTest::s_iRefreshes = 0;
NetScreenCalls InventoryReportTest::s_Real;

// With 999 things carried and 1000 found, a report brings one new thing (one refresh, the reference),
// then reports of 250 new things refused for the full backpack: no refresh, and each costs the frame
// less than the reference. Each used to refresh the inventory 250 times, an icon for every thing each
// time.
TEST_F(InventoryReportTest, RefusedThingsCostTheFrameLessThanOneRefresh) {
    emptyPlayer();
    ThingPreset& potion = demoPreset(demo::kPresetHealthPotion);
    for (int32_t id = 1; id < ThingLimit::kMostCarried; ++id) {
        carry(potion, 100000 + id, 0.5f);
    }
    for (int32_t id = 1; id <= ThingLimit::kMostFound; ++id) {
        lay(potion, 200000 + id, 0.5f);
    }
    inventory()->Update();
    const auto refused = [](int32_t firstId) {
        std::vector<testserver::Bytes> records;
        for (int32_t i = 0; i < 250; ++i) {
            records.push_back(items::thingReceived(firstId + i, demo::kPresetHealthPotion, 1.0f));
        }
        return records;
    };
    const double reference = dispatchMs({items::thingReceived(300000, demo::kPresetHealthPotion, 1.0f)});
    ASSERT_EQ(s_iRefreshes, 1);
    ASSERT_EQ(g_pPlayer->m_Backpack.Count(), ThingLimit::kMostCarried);
    // The least of three, against a machine's hiccups.
    double flood = dispatchMs(refused(400000));
    for (int run = 1; run < 3; ++run) {
        flood = std::min(flood, dispatchMs(refused(400000 + 1000 * run)));
    }
    EXPECT_EQ(s_iRefreshes, 1);
    EXPECT_EQ(g_pPlayer->m_Backpack.Count(), ThingLimit::kMostCarried);
    EXPECT_LT(flood, reference) << "reference " << reference << " ms";
}

} // namespace
