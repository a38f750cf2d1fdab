/*
 * Checks how a requested face name, weight and italic flag are resolved to a font file. Each test
 * calls matchFontFace and reads the FontMatch it fills in: family, style flags, file and whether
 * the family was only a fallback. The Liberation and DejaVu fonts have to be available to the
 * matcher, because the expected names are theirs.
 */
#include "platform/gdi/FontMatch.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FontMatch, WindowsFacesResolveToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        const char* family;
    };
    // Two spellings of Arial show that case is ignored; the last two rows show that a family asked
    // for by its own name comes back as itself.
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"ARIAL", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Tahoma", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Liberation Serif", "Liberation Serif"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        FontMatch match;
        ASSERT_TRUE(matchFontFace(c.face, 400, false, &match)) << c.face;
        EXPECT_EQ(match.family, c.family) << c.face;
        EXPECT_FALSE(match.fallback) << c.face;
        EXPECT_FALSE(match.bold) << c.face;
        EXPECT_FALSE(match.italic) << c.face;
    }
}

TEST(FontMatch, WeightAndItalicPickTheStyledFiles) {
    FontMatch bold;
    ASSERT_TRUE(matchFontFace("Arial", 700, false, &bold));
    EXPECT_TRUE(bold.bold);
    // Only part of the name is compared, so directory and extension are free to differ.
    EXPECT_NE(bold.file.find("LiberationSans-Bold"), std::string::npos) << bold.file;
    FontMatch italic;
    ASSERT_TRUE(matchFontFace("Times New Roman", 400, true, &italic));
    EXPECT_TRUE(italic.italic);
    EXPECT_NE(italic.file.find("LiberationSerif-Italic"), std::string::npos) << italic.file;
}

TEST(FontMatch, UnknownFaceFallsBackToSansWithALogLine) {
    FontMatch sans;
    // An empty name asks for the default family and does not count as a fallback. Its result is
    // the yardstick for the unknown name below.
    ASSERT_TRUE(matchFontFace("", 400, false, &sans));
    EXPECT_FALSE(sans.fallback);

    // Capturing starts after the empty-name call, so the log holds only what the unknown name
    // caused.
    testing::internal::CaptureStderr();
    FontMatch match;
    ASSERT_TRUE(matchFontFace("Zq Nonexistent Face", 400, false, &match));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(match.fallback);
    EXPECT_EQ(match.family, sans.family);
    EXPECT_NE(log.find("Zq Nonexistent Face"), std::string::npos) << log;
}

} // namespace
