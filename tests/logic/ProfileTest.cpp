/*
 * Feeds CProfile with records built here and checks the curves it evaluates. A record is 68
 * little-endian bytes: eight floats of curve A, eight of curve B, then the type. Evaluate sums the
 * first five coefficients of A times rising powers of x, and type 1 takes the square root of x
 * first. Records come from a buffer, a C file or a memory file, and fields that a short record
 * does not reach keep their former values.
 */
#include "logic/Profile.h"
#include "engine/LittleEndian.h"
#include "engine/MemFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {
std::vector<uint8_t> profileRecord(const float (&a)[8], const float (&b)[8], int32_t type) {
    std::vector<uint8_t> record(CProfile::kRecordSize);
    for (int i = 0; i < 8; ++i) {
        writeLeF32(record.data() + 4 * i, a[i]);
        writeLeF32(record.data() + 32 + 4 * i, b[i]);
    }
    writeLeI32(record.data() + 64, type);
    return record;
}
} // namespace

TEST(ProfileTest, DefaultsAndEvaluation) {
    CProfile profile;
    EXPECT_EQ(profile.Type(), 0);
    EXPECT_FLOAT_EQ(profile.CurveA()[4], 0.2f);
    EXPECT_FLOAT_EQ(profile.CurveB()[0], 0.3f);
    EXPECT_FLOAT_EQ(profile.Evaluate(1.0f), 1.0f);             // 5 x 0.2
    EXPECT_FLOAT_EQ(profile.EvaluateBlend(1.0f, 0.5f), 1.25f); // 1.0 + 0.5 x (1.5 - 1.0)
    EXPECT_FLOAT_EQ(profile.Evaluate(2.0f), 0.2f * (1 + 2 + 4 + 8 + 16));
    EXPECT_EQ(profile.EvaluateStep(2), 6); // 6.2 truncated
    EXPECT_EQ(profile.StepsFor(0), 0);
    EXPECT_EQ(profile.StepsFor(7), 2); // 1 + 6 reaches 7
    // Steps 1 and 2 give 1 + 6 = 7, one short of 8. Step 3 gives 0.2 x (1 + 3 + 9 + 27 + 81) =
    // 24.2, cut to 24, which passes it.
    EXPECT_EQ(profile.StepsFor(8), 3);

    const float zero[8] = {};
    profile.ReadRecord(profileRecord(zero, zero, 0).data(), CProfile::kRecordSize);
    EXPECT_EQ(profile.StepsFor(5), -1); // steps of 0 never reach the amount
}

TEST(ProfileTest, RecordTypesChooseTheTransform) {
    // Coefficient 1 alone makes Evaluate return x as transformed; the 9s from index 5 on would
    // spoil the sum if they were used.
    const float a[8] = {0, 1, 0, 0, 0, 9, 9, 9};
    const float b[8] = {2, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        int32_t type;
        float x, expected;
    };
    // Type 1 is the one that changes x: the root of 16 is 4. Types 7 and -1 are stored as read but
    // leave x alone.
    const Case cases[] = {{0, 16.0f, 16.0f}, {1, 16.0f, 4.0f}, {7, 16.0f, 16.0f}, {-1, 9.0f, 9.0f}};
    for (const Case& c : cases) {
        CProfile profile;
        profile.ReadRecord(profileRecord(a, b, c.type).data(), CProfile::kRecordSize);
        EXPECT_EQ(profile.Type(), c.type);
        EXPECT_FLOAT_EQ(profile.Evaluate(c.x), c.expected) << "type " << c.type;
    }
}

TEST(ProfileTest, ShortRecordKeepsTheRestAndFilesRoundTrip) {
    const float a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float b[8] = {-1, -2, -3, -4, -5, -6, -7, -8};
    const std::vector<uint8_t> record = profileRecord(a, b, 1);
    CProfile profile(0);
    profile.ReadRecord(record.data(), 8); // only the first two coefficients of curve A
    EXPECT_FLOAT_EQ(profile.CurveA()[1], 2.0f);
    EXPECT_FLOAT_EQ(profile.CurveA()[2], 0.2f);
    EXPECT_EQ(profile.Type(), 0);

    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CProfile written;
    written.ReadRecord(record.data(), record.size());
    EXPECT_EQ(written.Write(file), 0);
    std::rewind(file);
    CProfile read;
    EXPECT_EQ(read.ReadFile(file), 0);
    EXPECT_EQ(read.Type(), 1);
    EXPECT_FLOAT_EQ(read.CurveB()[7], -8.0f);
    // Type 1 turns x = 4 into 2, so the powers are 1, 2, 4, 8 and 16 and the sum is 129.
    EXPECT_FLOAT_EQ(read.Evaluate(4.0f), 1 + 2 * 2 + 3 * 4 + 4 * 8 + 5 * 16.0f);
    // At the end of the file ReadFile returns 1 and leaves the profile as it was.
    EXPECT_EQ(read.ReadFile(file), 1); // nothing left
    EXPECT_EQ(read.Type(), 1);
    std::fclose(file);
}

TEST(ProfileTest, ReadFromMemoryFileKeepsWhatAShortFileDoesNotHold) {
    const float a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float b[8] = {};
    std::vector<uint8_t> bytes = profileRecord(a, b, 1);
    bytes.resize(68 + 68 - 60); // a whole record, then the first 8 bytes of a second one
    std::copy(bytes.begin(), bytes.begin() + 8, bytes.begin() + 68);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    CProfile first;
    EXPECT_EQ(first.Read(file), 0);
    EXPECT_EQ(first.Type(), 1);
    EXPECT_FLOAT_EQ(first.Evaluate(16.0f), 1 + 2 * 4 + 3 * 16 + 4 * 64 + 5 * 256.0f);
    CProfile second;
    // Read returns 0 although 8 bytes are left of 68: they fill two coefficients and the rest
    // stays at the defaults.
    EXPECT_EQ(second.Read(file), 0);
    EXPECT_FLOAT_EQ(second.CurveA()[1], 2.0f);
    EXPECT_FLOAT_EQ(second.CurveA()[2], 0.2f);
    EXPECT_EQ(second.Type(), 0);
    EXPECT_EQ(file.GetRemaining(), 0);
}
