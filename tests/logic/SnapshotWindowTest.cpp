#include "logic/SnapshotWindow.h"

#include <gtest/gtest.h>

TEST(SnapshotWindowTest, StartsWithSlot31AtTheFront) {
    SnapshotWindow window(nullptr);
    EXPECT_EQ(window.Mask(), 1u);
    EXPECT_EQ(window.Sequence(), 0);
    EXPECT_EQ(window.SlotAt(0), 31);
    EXPECT_EQ(window.SlotAt(1), SnapshotWindow::kNoSlot);
    EXPECT_EQ(window.FreeTop(), 30);
    EXPECT_EQ(window.CurrentSlotLength(), 0);
}

TEST(SnapshotWindowTest, AcknowledgementMasksAcrossGapsWrapAndOldNumbers) {
    struct Step {
        int32_t sequence;
        uint32_t mask;
        int32_t expectedSequence;
    };
    // Each row acknowledges after the previous one, starting from a fresh window.
    const Step steps[] = {
        {0, 0x00000000u, 0},                         // d = 0 clears the carried positions: bit 0
        {5, 0x0000001Eu, 5},                         // ((0 << 5) | 0x1F) & 0xF7BDF7DE
        {6, 0x0000001Cu, 6},                         // ((0x1E << 1) | 1) & 0xF7BDF7DE: position 5 clears
        {9, 0x000000C6u, 9},                         // a gap of 3
        {7, 0x00000042u, 9},                         // older by 2: mask & ((0xF7BDF7DE << 2) | 3)
        {49, 0x000042DEu, 49},                       // 40 ahead shifts by 8 (40 modulo 32)
        {81, 0x000042DEu, 81},                       // 32 ahead shifts by 0
        {81 + INT32_MIN, 0x000042DEu, 81},           // the difference wraps negative: an older number
        {INT32_MAX, 0x10B5B7DEu, INT32_MAX},         // far ahead: shift by (INT32_MAX - 81) modulo 32
        {INT32_MIN + 2, 0x85ADB6D6u, INT32_MIN + 2}, // 3 ahead across the wrap
    };
    SnapshotWindow window(nullptr);
    for (const Step& step : steps) {
        window.Acknowledge(step.sequence);
        EXPECT_EQ(window.Mask(), step.mask) << "ack " << step.sequence;
        EXPECT_EQ(window.Sequence(), step.expectedSequence) << "ack " << step.sequence;
    }
}

TEST(SnapshotWindowTest, ResetRestoresTheStartAndKeepsTheOwner) {
    auto* owner = reinterpret_cast<Model*>(0x1000);
    SnapshotWindow window(owner);
    window.Acknowledge(12);
    window.Reserve(64);
    window.Reset();
    EXPECT_EQ(window.Mask(), 1u);
    EXPECT_EQ(window.Sequence(), 0);
    EXPECT_EQ(window.Owner(), owner);
}
