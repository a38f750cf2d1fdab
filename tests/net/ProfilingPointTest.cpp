// The player logic's profiling points: the step's points read the clock, the handlers' points take
// the step's last reading, and a scoped point ends the point it began, by name once the registry it
// began in is gone.

#include "net/ProfilingPoint.h"
#include "logic/OptimizationPoints.h"
#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ProfilingPointTest : public ::testing::Test {
protected:
    void SetUp() override { g_pOptimizationPoints = registry.get(); }
    void TearDown() override { g_pOptimizationPoints = nullptr; }

    ManualClock clock;
    std::unique_ptr<OptimizationPoints> registry = std::make_unique<OptimizationPoints>();
};

TEST_F(ProfilingPointTest, ScopedPointsTakeTheStepsLastReading) {
    clock.advance(250);
    beginProfilingPoint("All");
    const auto mark = static_cast<int32_t>(timeGetTime());
    clock.advance(40);
    {
        ScopedPoint packet("Packet0 ");
        OptimizationPoint* point = registry->Find("Packet0 ");
        EXPECT_EQ(point->iStart, mark);
        EXPECT_EQ(point->iBeginCount, 1);
        EXPECT_EQ(point->iEndCount, 0);
    }
    EXPECT_EQ(registry->Find("Packet0 ")->iEndCount, 1);
    EXPECT_EQ(registry->Find("Packet0 ")->iTotal, mark);
    EXPECT_EQ(registry->Find("All")->iStart, mark);
    testing::internal::CaptureStderr();
    endProfilingPoint("All");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(registry->Find("Packet0 ")->iEndCount, 0);
}

TEST_F(ProfilingPointTest, APointWhoseRegistryWentIsEndedByNameInTheNewOne) {
    testing::internal::CaptureStderr();
    {
        ScopedPoint deleting("DeleteM");
        registry = std::make_unique<OptimizationPoints>();
        g_pOptimizationPoints = registry.get();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad Optimalization Point DeleteM\n");
    // Begun while there was no registry: ended by name in the one there is now.
    testing::internal::CaptureStderr();
    {
        g_pOptimizationPoints = nullptr;
        ScopedPoint before("DeleteM");
        g_pOptimizationPoints = registry.get();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad Optimalization Point DeleteM\n");
    // Without a registry nothing is begun or ended.
    g_pOptimizationPoints = nullptr;
    { ScopedPoint none("DeleteM"); }
    EXPECT_EQ(registry->Points().Count(), 0);
}

} // namespace
