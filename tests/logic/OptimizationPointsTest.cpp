/*
 * Checks the named counters that a frame opens with Begin and closes with End. Begin finds or
 * makes a point by name and sets its start value; End adds that start to the total and counts the
 * end. Ending "All" closes the frame: begins are compared with ends, a point that does not match
 * is logged to stderr, and the counts and totals go back to 0. "All" is the list's sentinel, so it
 * exists from the start and Count leaves it out.
 */
#include "logic/OptimizationPoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the times a text occurs in another.
int occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    // The search goes on one character later, not after the match, so overlapping matches count
    // too: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

TEST(OptimizationPointsTest, FindFallsBackToAll) {
    OptimizationPoints points;
    EXPECT_STREQ(points.Find("")->szName, "All");
    EXPECT_STREQ(points.Find(nullptr)->szName, "All");
    EXPECT_STREQ(points.Find("Model::Model")->szName, "All");
    // A point with an empty name is not taken into the list, so the count stays 0.
    points.Add(new OptimizationPoint(""));
    EXPECT_EQ(points.Points().Count(), 0);
    points.Begin("Model::Model", 5);
    EXPECT_STREQ(points.Find("Model::Model")->szName, "Model::Model");
    EXPECT_EQ(points.Find("Model::Model")->iStart, 5);
}

TEST(OptimizationPointsTest, BalancedFramesAreQuietAndCountAll) {
    OptimizationPoints points;
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
        points.Begin("All", frame);
        points.Begin("Packet0 ", 10);
        points.End("Packet0 ");
        points.Begin("Packet0 ", 20);
        points.End("Packet0 ");
        points.Begin("DeleteM", 7);
        points.End("DeleteM");
        // 10 from the first pair plus 20 from the second; ending "All" clears the sum for the next
        // frame.
        EXPECT_EQ(points.Find("Packet0 ")->iTotal, 30);
        points.End("All");
        EXPECT_EQ(points.Find("Packet0 ")->iTotal, 0);
        EXPECT_EQ(points.Find("Packet0 ")->iBeginCount, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OptimizationPointsTest, UnbalancedPointsAreLoggedAndReset) {
    OptimizationPoints points;
    testing::internal::CaptureStderr();
    points.End("ModelAppearance"); // never begun
    points.Begin("DeleteNoVisible", 1);
    points.Begin("DeleteNoVisible", 2);
    points.End("DeleteNoVisible");
    points.Begin("All", 0);
    points.End("All");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "Bad Optimalization Point ModelAppearance\n"), 1);
    // One message for the end without a begin, one for the point begun twice and ended once.
    EXPECT_EQ(occurrences(log, "Bad Optimalization Point"), 2);
    EXPECT_EQ(points.Find("DeleteNoVisible")->iBeginCount, 0);
    EXPECT_EQ(points.Find("DeleteNoVisible")->iEndCount, 0);
}

TEST(OptimizationPointsTest, EndFrameReportsTheBeginsOfAll) {
    OptimizationPoints points;
    points.Begin("All", 0);
    // Stop on the sentinel counts its end without closing the frame as End("All") does, so
    // EndFrame can be called by itself.
    points.Find("All")->Stop();
    EXPECT_EQ(points.EndFrame(), 1);
    testing::internal::CaptureStderr();
    points.Begin("All", 0);
    EXPECT_EQ(points.EndFrame(), 0); // unbalanced "All"
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad Optimalization Point");
}

TEST(OptimizationPointsTest, LongNamesAreCutAndKeepTheirPoint) {
    OptimizationPoints points;
    const std::string name(100, 'n');
    points.Begin(name.c_str(), 1);
    points.Begin(name.c_str(), 2);
    EXPECT_EQ(points.Points().Count(), 1);
    EXPECT_EQ(std::string(points.Find(name.c_str())->szName), std::string(63, 'n'));
    EXPECT_EQ(points.Find(name.c_str())->iBeginCount, 2);
    std::vector<std::string> order;
    points.Begin("Alpha", 0);
    points.Begin("Zulu", 0);
    for (OptimizationPoint* point : points.Points()) {
        order.push_back(point->szName);
    }
    // The list runs downwards by character code (n is 110, Z 90, A 65), not in the order of the
    // begins.
    EXPECT_EQ(order, (std::vector<std::string>{name.substr(0, 63), "Zulu", "Alpha"}));
}

TEST(OptimizationPointsTest, APointBeginReturnedEndsAsItsNameDoes) {
    OptimizationPoints points;
    EXPECT_EQ(points.Begin("", 1), nullptr);
    EXPECT_EQ(points.Begin(nullptr, 1), nullptr);
    OptimizationPoint* packet = points.Begin("Packet0 ", 4);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(points.Find("Packet0 "), packet);
    EXPECT_EQ(points.Begin("Packet0 ", 6), packet);
    points.End(*packet);
    points.End("Packet0 ");
    EXPECT_EQ(packet->iEndCount, 2);
    // Each end adds the latest start, and the second Begin replaced 4 by 6: 6 + 6 = 12, not 4 + 6.
    EXPECT_EQ(packet->iTotal, 12);
    // "All" is the sentinel: ending it ends the frame, which finds every point balanced.
    OptimizationPoint* all = points.Begin("All", 1);
    EXPECT_EQ(all, points.Points().Sentinel());
    testing::internal::CaptureStderr();
    points.End(*all);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(packet->iBeginCount, 0);
    EXPECT_EQ(packet->iTotal, 0);
    EXPECT_EQ(all->iEndCount, 0);
}

TEST(OptimizationPointsTest, NamesOfSixtyThreeCharactersAreKeptWhole) {
    OptimizationPoints points;
    const std::string whole(63, 'w');
    const std::string longer = whole + "x";
    OptimizationPoint* point = points.Begin(whole.c_str(), 1);
    EXPECT_EQ(std::string(point->szName), whole);
    EXPECT_EQ(points.Begin(longer.c_str(), 2), point);
    EXPECT_EQ(points.Points().Count(), 1);
    points.End(longer.c_str());
    EXPECT_EQ(point->iEndCount, 1);
}

TEST(OptimizationPointTest, TheTotalWrapsAsA32BitSum) {
    OptimizationPoint point("Wrap");
    point.iTotal = INT32_MAX - 5;
    point.iStart = 10;
    EXPECT_EQ(point.Stop(), 1);
    // INT32_MAX - 5 + 10 is 2^31 + 4, which wraps to INT32_MIN + 4.
    EXPECT_EQ(point.iTotal, INT32_MIN + 4);
}
