// The interface picture writer (sizes, stacked states, state markers, alpha, captions, collision pictures
// bottom row first), the gallery's round button hit only inside its collision shape, and the layout
// check against an archive: each rule once on a broken fixture, and the good fixture.

#include "tests/ui/LayoutFixtures.h"

#include "engine/TextureManager.h"
#include "tools/demogen/UiPictures.h"
#include "tools/uilayout/LayoutCheck.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <regex>
#include <string>

namespace {

// Rows are stored without padding, so a pixel's offset is (y * width + x) * channels: in a 16
// pixel wide picture of 4 channels, x 5, y 2 is at byte (2 * 16 + 5) * 4 = 148. Nothing is bounds
// checked, and the pointer is good only as long as the image keeps its pixels.
const uint8_t* pixelOf(const DemoImage& image, int x, int y) {
    return image.pixels.data() +
           (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) *
               static_cast<size_t>(image.channels);
}

// Bytes lie blue, green, red, so they are turned round to read like the colours in the picture
// text: the bytes 30 20 10 give 0x102030. Alpha is left out of the result.
uint32_t rgbOf(const DemoImage& image, int x, int y) {
    const uint8_t* p = pixelOf(image, x, y);
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Draws with EXPECT because a function that returns a value cannot use ASSERT. After a failed draw
// the calling test therefore goes on with whatever the set holds.
UiPictureSet draw(const std::string& text, UiStateMarkers markers = UiStateMarkers::Drawn) {
    UiPictureSet set;
    std::string error;
    EXPECT_TRUE(drawUiPictures(text, &set, &error, markers)) << error;
    return set;
}

// The states stacked, each with its marker in the bottom-right corner when markers are drawn (the
// tests' archives) and with its own drawing there when they are left out (the played demo).
TEST(UiPictureWriter, StatesStackWithTheirRectanglesAndMarkers) {
    for (const UiStateMarkers markers : {UiStateMarkers::Drawn, UiStateMarkers::Omitted}) {
        const bool drawn = markers == UiStateMarkers::Drawn;
        SCOPED_TRACE(drawn ? "markers drawn" : "markers left out");
        // State numbers start at 0, so "state 1" is the second band. State 2 has no section of its
        // own and must show the base fill 102030 again.
        const UiPictureSet set = draw("picture b.tga 64x24 states=3\n"
                                      "  fill 102030\n"
                                      "  state 1\n"
                                      "  fill 405060\n",
                                      markers);
        ASSERT_EQ(set.pictures.size(), 1u);
        const UiPicture& picture = set.pictures[0];
        EXPECT_EQ(picture.image.width, 64);
        // Three states of 24 rows stacked: 3 * 24 = 72.
        EXPECT_EQ(picture.image.height, 72);
        EXPECT_EQ(picture.image.channels, 4);
        // The rectangle reads left, top, right, bottom with right and bottom just outside: state 1
        // covers rows 24 to 47.
        EXPECT_EQ(uiStatePixels(picture, 1), "0,24,64,48");
        EXPECT_EQ(rgbOf(picture.image, 10, 10), 0x102030u);
        EXPECT_EQ(rgbOf(picture.image, 10, 30), 0x405060u);
        EXPECT_EQ(rgbOf(picture.image, 10, 60), 0x102030u);
        const uint32_t fills[] = {0x102030u, 0x405060u, 0x102030u};
        for (int state = 0; state < 3; ++state) {
            // The last row of the state's band: 23, 47 and 71.
            const int bottom = (state + 1) * 24 - 1;
            const uint32_t corner = drawn ? kUiStateMarkers[state] : fills[state];
            // Three probes fix the marker's width at two columns: columns 63 and 62 carry the
            // marker's colour and column 61 already shows the fill. With the markers left out, the
            // expected colour at the corner is the fill itself.
            EXPECT_EQ(rgbOf(picture.image, 63, bottom), corner) << state;
            EXPECT_EQ(rgbOf(picture.image, 62, bottom - 1), corner) << state;
            EXPECT_EQ(rgbOf(picture.image, 61, bottom), fills[state]) << state;
        }
        EXPECT_NE(describeUiPictures(set).find("b.tga texsize=64x72 state0=0,0,64,24 state1=0,24,64,48"),
                  std::string::npos);
    }
}

TEST(UiPictureWriter, AlphaRoundCornersAndGradients) {
    const UiPictureSet set = draw("picture back.tga 16x16\n  fill 000000\n  alpha 80\n"
                                  "picture pill.tga 40x20\n  gradient FF0000 0000FF\n  round 8\n");
    const DemoImage& back = set.pictures[0].image;
    // Alpha is written in hexadecimal like the colours, so "80" means 0x80, with one step allowed
    // for rounding.
    EXPECT_NEAR(pixelOf(back, 5, 5)[3], 0x80, 1);
    const DemoImage& pill = set.pictures[1].image;
    // The pixel at (0, 0) lies outside the rounded corner and must be fully transparent, while the
    // middle of the pill stays opaque.
    EXPECT_EQ(pixelOf(pill, 0, 0)[3], 0);
    EXPECT_EQ(pixelOf(pill, 20, 10)[3], 0xFF);
    // The gradient runs from the top down, red to blue, so the red part, the top byte of the
    // value, must shrink from row 1 to row 18. Column 20 is in the middle, clear of the round
    // corners.
    EXPECT_GT(rgbOf(pill, 20, 1) >> 16, rgbOf(pill, 20, 18) >> 16);
}

TEST(UiPictureWriter, ACaptionDrawsInsideItsBox) {
    const UiPictureSet set = draw("picture c.tga 80x30\n  fill 000000\n  caption \"OK\" Arial 16 FFFFFF\n");
    const DemoImage& image = set.pictures[0].image;
    int lit = 0;
    int left = image.width;
    int right = 0;
    // The bottom rows are skipped because the state marker stands there and could count as lit.
    // Above them the fill is black and the caption white, so one colour byte over 0x80 is enough
    // to tell a letter's pixel from the ground.
    for (int y = 0; y < image.height - kUiMarkerSize; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (pixelOf(image, x, y)[0] > 0x80) {
                ++lit;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GT(lit, 20);
    // Centred: about as far from either edge.
    EXPECT_NEAR(left, image.width - 1 - right, 4);
}

// The lit pixels' box: left, top, right, bottom.
std::array<int, 4> litBox(const DemoImage& image) {
    // Starts inside out, so the first lit pixel sets all four edges. If nothing is lit, right and
    // bottom stay -1, which a caller can test for.
    std::array<int, 4> box = {image.width, image.height, -1, -1};
    for (int y = 0; y < image.height - kUiMarkerSize; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (pixelOf(image, x, y)[0] > 0x80) {
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        }
    }
    return box;
}

TEST(UiPictureWriter, AMarkStandsAtItsPointAsTallAsAsked) {
    // Draws the same mark in a fresh picture with only the last number, the vertical stretch,
    // changed, so two boxes can be compared directly.
    const auto markBox = [](const char* tall) {
        return litBox(
            draw(std::string("picture m.tga 64x128\n  fill 000000\n  mark \"W\" Arial 12 FFFFFF 20 40 ") +
                 tall + "\n")
                .pictures[0]
                .image);
    };
    const std::array<int, 4> plain = markBox("1");
    const std::array<int, 4> tall = markBox("4");
    // A right edge of -1 would mean that no pixel was lit, and the comparisons below would measure
    // nothing.
    ASSERT_GE(plain[2], 0);
    // Its middle at (20, 40), as wide, four times as tall.
    EXPECT_NEAR((plain[0] + plain[2]) / 2.0, 20.0, 2.0);
    EXPECT_NEAR((tall[1] + tall[3]) / 2.0, 40.0, 4.0);
    EXPECT_EQ(tall[2] - tall[0], plain[2] - plain[0]);
    // Both edges of the box are lit rows, hence the + 1: rows 36 to 44 are 9 tall, and the
    // stretched mark should then be about 36.
    EXPECT_NEAR(tall[3] - tall[1] + 1, 4 * (plain[3] - plain[1] + 1), 4);
    UiPictureSet set;
    std::string error;
    EXPECT_FALSE(drawUiPictures("picture m.tga 8x8\n  mark \"W\" Arial 12 FFFFFF 2 2 0\n", &set, &error,
                                UiStateMarkers::Drawn));
    EXPECT_EQ(error.rfind("line 2: mark", 0), 0u) << error;
}

TEST(UiPictureWriter, ACollisionPictureIsHalfItsParentAndStoredBottomRowFirst) {
    const UiPictureSet set = draw("collision hit.tga parent=64x32\n  rect 00FF00 0 0 64 8\n");
    ASSERT_EQ(set.collisions.size(), 1u);
    const UiCollisionPicture& collision = set.collisions[0];
    EXPECT_EQ(collision.image.width, 32);
    EXPECT_EQ(collision.image.height, 16);
    ASSERT_EQ(collision.values.size(), 1u);
    // The picture lists the colours its shapes use, here the single green of the rect.
    EXPECT_EQ(collision.values[0], 0x0000FF00u);
    const std::vector<uint8_t> tga = encodeBottomUpTga(collision.image);
    // Byte 16 of the TGA header holds the bits per pixel, and bit 0x20 of byte 17 is set when the
    // top row comes first, so it must be clear.
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(tga[17] & 0x20, 0);
    // The top rows (the shape) come last in the file.
    EXPECT_EQ(tga[18 + 1], 0);
    // The header is 18 bytes and a pixel is blue, green, red. Offset 18 + 1 is thus the green of
    // the first stored pixel, at the bottom and empty, and size - 2 is the green of the last one,
    // in the top row.
    EXPECT_EQ(tga[tga.size() - 2], 0xFF);
}

TEST(UiPictureWriter, BadLinesAreRefusedWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"fill 000000\n", "line 1: drawing needs a picture"},
        {"picture a.tga 10x\n", "line 1: picture NAME WIDTHxHEIGHT"},
        {"picture a.tga 10x10 states=5\n", "line 1: states=N takes 1 to 4"},
        {"picture a.tga 10x10\n  fill 12345\n", "line 2: fill COLOUR"},
        {"picture a.tga 10x10\n  state 1\n", "line 2: state takes the number"},
        {"picture a.tga 10x10\n  sparkle 000000\n", "line 2: \"sparkle\" is no drawing"},
        {"collision h.tga parent=10x10\n  fill 000000\n", "line 2: \"fill\" is no collision shape"},
        {"picture a.tga 10x10\n  caption \"open\n", "line 2: a quote is not closed"},
    };
    for (const auto& [text, error] : cases) {
        UiPictureSet set;
        std::string message;
        EXPECT_FALSE(drawUiPictures(text, &set, &message, UiStateMarkers::Drawn)) << text;
        // rfind from position 0 can match only at the start, so this is a prefix test: the message
        // may go on after the expected words.
        EXPECT_EQ(message.rfind(error, 0), 0u) << message;
    }
}

// The captions and marks that the demo's pictures bake in are words or signs a player reads, never a
// code of the layouts such as "M1" for a module slot (a letter or two followed by digits).
TEST(UiPictureWriter, TheDemosCaptionsAreNoCodes) {
    // The raw string needs the delimiter "re" because the pattern itself contains a bracket
    // followed by a quote, which would end a plain raw string. Group 2 is the text between the
    // quotes.
    const std::regex quoted(R"re((caption|mark) "([^"]*)")re");
    // Used with regex_match, so the whole caption must be a code: "M1" and "LV10" are caught,
    // "ABC1" and "Mark 1" are not.
    const std::regex code(R"re([A-Za-z]{1,2}[0-9]+)re");
    int captions = 0;
    for (const UiPictureSource& source : uiPictureSources()) {
        // The iterators and their matches point into this string, so it is a named copy that lives
        // as long as the loop over them.
        const std::string text = source.text;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator();
             ++it) {
            const std::string caption = (*it)[2];
            EXPECT_FALSE(std::regex_match(caption, code))
                << source.name << ".uipictures: \"" << caption << "\"";
            ++captions;
        }
    }
    // Without a lower bound the test would also pass if the pattern stopped matching and no
    // caption were looked at.
    EXPECT_GT(captions, 100);
}

// ---------------------------------------------------------------------------------------------
// End to end: the gallery's round button

class RoundButtonTest : public LayoutTest {};

TEST_F(RoundButtonTest, OnlyTheCollisionShapeTakesAPress) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    std::string error;
    ASSERT_TRUE(uiPictureEntries(&entries, &error, UiStateMarkers::Drawn)) << error;
    // The button covers x 240 to 280 and y 24 to 64. Its texture is 40x80, two states of 40 rows,
    // and the pixel rectangle picks the upper one.
    const std::string source = "component 99\n"
                               "window gallery 0 0 800 600 color=FF182028\n"
                               "  button round 240 24 40 40 depth=0.4 texture=gal_round.tga texsize=40x80 "
                               "pixels=0,0,40,40 collision=gal_hit.tga collisioncolor=00FF0000\n";
    std::string layout;
    {
        // The scope destroys the workbench before the globals are assigned below, so that those
        // assignments are the last word on them.
        uilayout::LayoutWorkbench bench;
        ASSERT_TRUE(bench.Compile(source, &layout, &error)) << error;
    }
    // The workbench gave the globals back; the test's own are published again.
    g_pUI = ui.get();
    g_pTextureManager = m_textures.get();
    g_pFontCache = m_fonts.get();
    // The compiled layout joins the pictures under the name that ReadLayoutFile asks for, and has
    // to be added before the archive is put to use.
    entries.emplace_back("ui\\test.ui", bytesOf(layout));
    useArchive(entries);
    ASSERT_TRUE(ui->ReadLayoutFile("ui\\test.ui", &windows, &table, &componentType, nullptr));
    ASSERT_EQ(windows.Count(), 1);
    auto* round = dynamic_cast<CButton*>(windows[0]->GetChild(0));
    ASSERT_NE(round, nullptr);
    TgaImage image{};
    ASSERT_TRUE(round->GetCollisionImage(image, nullptr, 0, nullptr));
    // The collision picture belongs to the whole gallery window, at half its size: 800 / 2 = 400.
    EXPECT_EQ(image.width, 400);
    EXPECT_TRUE(round->OnLButtonDown(FPoint{260.0f, 44.0f}));
    EXPECT_TRUE(round->IsPressed());
    // The release clears the pressed state, so the last check below speaks of the second press
    // alone.
    round->OnLButtonUp(FPoint{260.0f, 44.0f});
    // This point is inside the button's rectangle but 18 pixels left of and 18 above its centre
    // (260, 44), about 25 away, while a circle in a 40 pixel square reaches only 20.
    EXPECT_FALSE(round->OnLButtonDown(FPoint{242.0f, 26.0f}));
    EXPECT_FALSE(round->IsPressed());
}

// ---------------------------------------------------------------------------------------------
// The check against an archive

class LayoutCheckTest : public ::testing::Test {
public:
    // A panel (64 x 32 picture) holding a button with a 32 x 16 collision picture of its colour.
    void SetUp() override {
        // Builds the record tree and the pictures from nothing, replacing what was there, so a
        // test may call it again to undo its changes.
        panel = layoutRecord(kWndPlain, "panel");
        panel->depth = 0.8f;
        panel->picture = picture("panel.tga", 64, 32);
        LayoutRecord& button = addChild(*panel, layoutRecord(kWndButton, "button"));
        // A smaller depth is nearer, and a child has to be nearer than its parent: 0.5 against the
        // panel's 0.8.
        button.depth = 0.5f;
        button.picture = picture("button.tga", 16, 16);
        button.hasCollision = true;
        button.collisionName = "hit.tga";
        button.collisionColor = 0x0000FF00;
        // Keyed by bare file name; check() puts the folder in front when it fills the archive. The
        // hit picture is 32x16, half of the panel's 64x32.
        pictures = {{"panel.tga", makeTga(64, 32, 0xFF808080)},
                    {"button.tga", makeTga(16, 16, 0xFF808080)},
                    {"hit.tga", bottomUpHit(32, 16, 24)}};
    }
    static LayoutPicture picture(const char* name, int width, int height) {
        LayoutPicture p;
        p.hasTexture = true;
        p.textureName = name;
        p.width = width;
        p.height = height;
        p.pixels = {0, 0, width, height};
        return p;
    }
    // Green (the colour 0x0000FF00 as the hit test reads it) where the shape is.
    static std::vector<uint8_t> bottomUpHit(int width, int height, uint8_t bits) {
        std::vector<uint8_t> tga = makeTga(width, height, 0xFF00FF00, 2, bits);
        return tga;
    }
    // Writes the pictures to a real archive file, opens it again and runs the check on a copy of
    // the panel. The fixture is unchanged afterwards.
    uilayout::LayoutFindings check() {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (const auto& [name, bytes] : pictures) {
            entries.emplace_back("Textures\\" + name, bytes);
        }
        const std::string path = scratch.path("archive.dat");
        {
            // The writer has a scope of its own so that it is finished and destroyed before a
            // second object opens the same path.
            CArchiveFile writer;
            EXPECT_TRUE(writer.Create(path.c_str(), 0));
            for (const auto& [name, bytes] : entries) {
                writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
            }
            EXPECT_TRUE(writer.Finish());
        }
        CArchiveFile archive;
        EXPECT_GE(archive.Open(path.c_str()), 0);
        LayoutFile file;
        // The layout file owns its windows, so it gets a clone and the test keeps its panel.
        file.windows.push_back(cloneLayoutRecord(*panel));
        uilayout::LayoutFindings findings;
        uilayout::checkLayoutPictures(file, archive, &findings);
        return findings;
    }
    // Looked up on each call because SetUp replaces the whole tree; a reference kept from before
    // would dangle.
    LayoutRecord& button() { return *panel->children[0]; }

    ScratchDir scratch{"layout_check"};
    std::unique_ptr<LayoutRecord> panel;
    std::map<std::string, std::vector<uint8_t>> pictures;
};

TEST_F(LayoutCheckTest, TheGoodFixturePasses) {
    const uilayout::LayoutFindings findings = check();
    // The streamed text is evaluated only when the expectation fails, and then the list has an
    // element 0.
    EXPECT_TRUE(findings.errors.empty()) << findings.errors[0];
    EXPECT_TRUE(findings.warnings.empty()) << findings.warnings[0];
}

TEST_F(LayoutCheckTest, EachRuleFiresOnItsBrokenFixture) {
    struct Case {
        const char* what;
        std::function<void(LayoutCheckTest&)> breakIt;
        // The start of the expected finding; the rest of its text is not compared.
        const char* message;
        bool warning;
    };
    // A case has to break one rule without touching another, since exactly one finding is expected
    // and the other list must be empty. The 16 bit picture, for instance, keeps the right 32x16
    // size, and the pixel rectangle goes just one column past the 16 wide texture.
    const Case cases[] = {
        {"missing texture", [](LayoutCheckTest& t) { t.pictures.erase("button.tga"); },
         "window button: the texture button.tga is not in the archive", false},
        {"texture size", [](LayoutCheckTest& t) { t.button().picture.width = 20; },
         "window button: the texture button.tga is 16x16, the record says 20x16", false},
        {"pixel rectangle", [](LayoutCheckTest& t) { t.button().picture.pixels.right = 17; },
         "window button: the texture button.tga: the pixel rectangle 0,0,17,16 lies outside", false},
        {"missing collision", [](LayoutCheckTest& t) { t.pictures.erase("hit.tga"); },
         "window button: the collision picture hit.tga is not in the archive", false},
        {"16 bits", [](LayoutCheckTest& t) { t.pictures["hit.tga"] = makeTga(32, 16, 0x03E0, 2, 16); },
         "window button: the collision picture hit.tga has 16 bits", false},
        {"top row first", [](LayoutCheckTest& t) { t.pictures["hit.tga"][17] = 0x20; },
         "window button: the collision picture hit.tga is stored top row first", false},
        {"half size", [](LayoutCheckTest& t) { t.pictures["hit.tga"] = bottomUpHit(64, 32, 24); },
         "window button: the collision picture hit.tga is 64x32, half the parent's texture is 32x16", false},
        {"colour", [](LayoutCheckTest& t) { t.button().collisionColor = 0x00FF0000; },
         "window button: the collision picture hit.tga holds no pixel of the collision colour 00FF0000",
         false},
        {"depth outside", [](LayoutCheckTest& t) { t.panel->depth = 1.5f; },
         "window panel: its depth 1.500000 lies outside 0..1", true},
        {"not nearer", [](LayoutCheckTest& t) { t.button().depth = 0.9f; },
         "window button: it is not nearer (depth 0.900000) than its parent panel", true},
        {"translucent untextured",
         [](LayoutCheckTest& t) {
             // With the picture gone the panel gets the same 64x32 as its own size, so the
             // button's 32x16 collision picture is still half of its parent. The alpha 0x80 makes
             // the colour translucent, which is what the warning is about.
             t.panel->picture = LayoutPicture{};
             t.panel->width = 64;
             t.panel->height = 32;
             t.panel->color = 0x80FFFFFF;
         },
         "window panel: it has no texture, so its colour's alpha is not drawn", true},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per case, so it is called here to clear the
        // previous case's damage.
        SetUp();
        c.breakIt(*this);
        const uilayout::LayoutFindings findings = check();
        const std::vector<std::string>& found = c.warning ? findings.warnings : findings.errors;
        // Stops the test on a wrong count because found[0] is read next; the message itself guards
        // back(), which must not be called on an empty list.
        ASSERT_EQ(found.size(), 1u) << c.what << ": " << (found.empty() ? std::string() : found.back());
        EXPECT_EQ(found[0].rfind(c.message, 0), 0u) << c.what << ": " << found[0];
        EXPECT_TRUE((c.warning ? findings.errors : findings.warnings).empty()) << c.what;
    }
}

} // namespace
