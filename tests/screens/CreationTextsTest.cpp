// The name and statistics screens of character creation in the three display modes, for both races of
// the demo: every label and value a screen shows lies inside its frame, clear of the frame's lines, of
// the other frames, of the buttons and of the other texts, on one line and whole; on the name screen
// each column heading stands over buttons shown and each row button under a heading. A text is measured
// where its window draws it, glyph by glyph as the real font lays it out (the blanks, which draw
// nothing, left out).

#include "tests/screens/CreationFixture.h"

#include "engine/D3DFont2.h"
#include "engine/FontCache.h"
#include "logic/Model.h"
#include "net/PlayerLogic.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Pixels between a text and a frame's line, and between a text and a button.
constexpr float kClearance = 3.0f;
constexpr float kButtonClearance = 1.0f;

struct DisplayMode {
    int width;
    int height;
};

// A text as drawn: where its glyphs lie on screen and on how many lines.
struct DrawnText {
    std::string text;
    FRect rect{};
    int lines = 0;
    // An edit box shows only what lies inside it.
    bool cut = false;
};

std::string describe(const FRect& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ") to (" << r.right << ", " << r.bottom << ")";
    return out.str();
}

bool overlaps(const FRect& a, const FRect& b, float clearance) {
    return a.left < b.right + clearance && b.left < a.right + clearance && a.top < b.bottom + clearance &&
           b.top < a.bottom + clearance;
}

bool inside(const FRect& inner, const FRect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

FRect onScreen(const CinWnd* window) {
    FRect rect{};
    window->GetScreenRect(rect);
    return rect;
}

// The glyphs of the font's entry, laid out from the origin: each glyph's right edge is the font's
// position after it, its left edge the one before it (the line's start for its first glyph). The quads
// lie half a pixel up and left of the pixels they cover: the rectangle is the covered pixels' edges.
DrawnText measure(CD3DFont2* font, int entry, const char* text, float originX, float originY) {
    DrawnText drawn;
    drawn.text = text ? text : "";
    if (!font || drawn.text.empty()) {
        return drawn;
    }
    drawn.lines = font->getLineCount(entry);
    const float lineHeight = static_cast<float>(font->getLineHeight());
    drawn.rect = {1e9f, 1e9f, -1e9f, -1e9f};
    constexpr float kHalfPixel = 0.5f;
    float previousX = -kHalfPixel;
    float previousY = -1.0f;
    for (size_t i = 1; i <= drawn.text.size(); ++i) {
        float x = 0.0f;
        float y = 0.0f;
        font->getCharPosition(entry, static_cast<int>(i), &x, &y);
        const float left = y == previousY ? previousX : -kHalfPixel;
        previousX = x;
        previousY = y;
        if (drawn.text[i - 1] == ' ') {
            continue;
        }
        drawn.rect.left = std::min(drawn.rect.left, originX + left + kHalfPixel);
        drawn.rect.right = std::max(drawn.rect.right, originX + x + kHalfPixel);
        drawn.rect.top = std::min(drawn.rect.top, originY + y + kHalfPixel);
        drawn.rect.bottom = std::max(drawn.rect.bottom, originY + y + kHalfPixel + lineHeight);
    }
    return drawn;
}

// A label draws its entry at its window's top-left corner.
DrawnText measureLabel(const CStaticText* label) {
    const FRect screen = onScreen(label);
    CD3DFont2* font = g_pFontCache->getFont(label->GetFontName(), label->GetFontSize());
    DrawnText drawn = measure(font, label->GetEntry(), label->GetText(), screen.left, screen.top);
    g_pFontCache->releaseFont(font);
    return drawn;
}

// An edit box draws its entry at its text origin, clipped to the box less its scroll bar's strip.
DrawnText measureBox(const CEditBox* box) {
    FRect shown = onScreen(box);
    FRect rect{};
    box->GetRect(rect);
    FRect bar{};
    box->GetScrollBar()->GetRect(bar);
    shown.right = shown.left + bar.left - box->GetBarGap();
    const FPoint origin = box->GetTextOrigin();
    DrawnText drawn = measure(box->GetFontObject(), box->GetTextEntry(), box->Text(),
                              shown.left + origin.x - rect.left, shown.top + origin.y - rect.top);
    drawn.cut = !drawn.text.empty() && !inside(drawn.rect, shown);
    return drawn;
}

// What a screen shows: its frames, its buttons and its texts with the windows that draw them.
struct ShownScreen {
    std::vector<const CFrame*> frames;
    std::vector<FRect> buttons;
    std::vector<DrawnText> texts;
};

ShownScreen shownWindows(const CinWnd* root) {
    ShownScreen screen;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CinWnd* child = root->GetChild(i);
        if (!child->IsVisible()) {
            continue;
        }
        switch (child->GetType()) {
        case kWndFrame:
            screen.frames.push_back(static_cast<const CFrame*>(child));
            break;
        case kWndButton:
        case kWndTextButton:
            screen.buttons.push_back(onScreen(child));
            break;
        case kWndStaticText:
            screen.texts.push_back(measureLabel(static_cast<const CStaticText*>(child)));
            break;
        case kWndEditBox:
            screen.texts.push_back(measureBox(static_cast<const CEditBox*>(child)));
            break;
        default:
            break;
        }
    }
    std::erase_if(screen.texts, [](const DrawnText& text) { return text.lines == 0; });
    return screen;
}

// Inside a frame: clear of its side and bottom lines, and below the caption on its top line.
FRect frameInterior(const CFrame* frame) {
    const FRect r = onScreen(frame);
    const float caption = static_cast<float>(frame->GetCaption().LineHeight()) * 0.5f;
    return {r.left + kClearance, r.top + std::max(caption, kClearance), r.right - kClearance,
            r.bottom - kClearance};
}

// The frame a text belongs to: the smallest that holds the text's beginning.
const CFrame* frameOf(const ShownScreen& screen, const DrawnText& text) {
    const CFrame* best = nullptr;
    float bestArea = 0.0f;
    for (const CFrame* frame : screen.frames) {
        const FRect r = onScreen(frame);
        const bool holds = text.rect.left >= r.left && text.rect.left < r.right && text.rect.top >= r.top &&
                           text.rect.top < r.bottom;
        const float area = r.Width() * r.Height();
        if (holds && (!best || area < bestArea)) {
            best = frame;
            bestArea = area;
        }
    }
    return best;
}

// Every text on one line and whole, inside its frame's interior, clear of every other frame that does
// not hold it, of every button and of every other text.
void expectTextsInTheirFrames(const ShownScreen& screen) {
    ASSERT_FALSE(screen.texts.empty());
    for (const DrawnText& text : screen.texts) {
        SCOPED_TRACE("\"" + text.text + "\" at " + describe(text.rect));
        EXPECT_EQ(text.lines, 1);
        EXPECT_FALSE(text.cut) << "cut by its box";
        const CFrame* frame = frameOf(screen, text);
        ASSERT_NE(frame, nullptr) << "in no frame";
        const FRect interior = frameInterior(frame);
        EXPECT_TRUE(inside(text.rect, interior))
            << "outside " << frame->GetName() << " " << describe(interior);
        for (const CFrame* other : screen.frames) {
            const FRect r = onScreen(other);
            if (other != frame && !inside(onScreen(frame), r)) {
                EXPECT_FALSE(overlaps(text.rect, r, kClearance))
                    << "on " << other->GetName() << " " << describe(r);
            }
        }
        for (const FRect& button : screen.buttons) {
            EXPECT_FALSE(overlaps(text.rect, button, kButtonClearance))
                << "on the button at " << describe(button);
        }
        for (const DrawnText& another : screen.texts) {
            if (&another != &text) {
                EXPECT_FALSE(overlaps(text.rect, another.rect, 0.0f)) << "on \"" << another.text << "\"";
            }
        }
    }
}

bool sideBySide(const FRect& a, const FRect& b) {
    return a.left < b.right && b.left < a.right;
}

// Each heading shown stands over buttons shown in its column, and each button shown stands under a
// heading.
void expectHeadingsOverTheirButtons(const CCustomizeStartModule& screen) {
    std::vector<FRect> headings;
    for (int column = 0; column < CCustomizeStartModule::kColumns; ++column) {
        const CEditBox* header = screen.GetHeader(column);
        if (header->IsVisible()) {
            headings.push_back(measureBox(header).rect);
        }
    }
    std::vector<FRect> buttons;
    for (int row = 0; row < CCustomizeStartModule::kRows; ++row) {
        for (int button = 0; button < CCustomizeStartModule::kRowButtons; ++button) {
            if (screen.GetRowButton(row, button)->IsVisible()) {
                buttons.push_back(onScreen(screen.GetRowButton(row, button)));
            }
        }
    }
    for (const FRect& heading : headings) {
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                [&](const FRect& button) { return sideBySide(heading, button); }))
            << "a heading over no button at " << describe(heading);
    }
    for (const FRect& button : buttons) {
        EXPECT_TRUE(std::any_of(headings.begin(), headings.end(),
                                [&](const FRect& heading) { return sideBySide(heading, button); }))
            << "a button under no heading at " << describe(button);
    }
}

class CreationTextsTest : public CreationScreenTest,
                          public ::testing::WithParamInterface<std::tuple<DisplayMode, int>> {
protected:
    CreationTextsTest() : CreationScreenTest(std::get<0>(GetParam()).width, std::get<0>(GetParam()).height) {}

    void SetUp() override {
        CreationScreenTest::SetUp();
        // As the device's restore after the mode change places them.
        ui->RescaleWindows();
        settle();
    }

    // The race screen on the race of the test, the name screen after it.
    void reachNameScreenOfTheRace() {
        ASSERT_NO_FATAL_FAILURE(startCreation());
        const int wanted = std::get<1>(GetParam());
        for (int step = 0; step < 16 && race->GetRace() != wanted; ++step) {
            click("ArrowRight1");
            frame();
        }
        ASSERT_EQ(race->GetRace(), wanted);
        click("Next");
        settle();
        ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
    }
};

TEST_P(CreationTextsTest, TheNameScreensLabelsLieInsideTheirFramesAndHeadTheirButtons) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreenOfTheRace());
    type("Rowan");
    tap(SDL_SCANCODE_TAB);
    type("of the Hearth");
    frame();
    expectTextsInTheirFrames(shownWindows(start->GetRootWindow()));
    expectHeadingsOverTheirButtons(*start);
}

TEST_P(CreationTextsTest, TheStatisticsScreensLabelsAndValuesLieInsideTheirFrames) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreenOfTheRace());
    type("Rowan");
    click("Next");
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
    expectTextsInTheirFrames(shownWindows(stats->GetRootWindow()));
    // Every stat point dealt to the first attribute: its value at its widest.
    for (int point = 0; point < 40 && g_pStartRaceParameters->fAttributePointsLeft > 0.0f; ++point) {
        click(stats->GetButton(0, CCustomizeStatsModule::kAttributePair, CCustomizeStatsModule::kPlus));
        frame();
    }
    ASSERT_EQ(g_pStartRaceParameters->fAttributePointsLeft, 0.0f);
    expectTextsInTheirFrames(shownWindows(stats->GetRootWindow()));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<DisplayMode, int>>& info) {
    const DisplayMode mode = std::get<0>(info.param);
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "_race" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(ModesAndRaces, CreationTextsTest,
                         ::testing::Combine(::testing::Values(DisplayMode{800, 600}, DisplayMode{1024, 768},
                                                              DisplayMode{1280, 1024}),
                                            ::testing::Values(demo::kRaceHirudon, demo::kRaceHumanM)),
                         caseName);

} // namespace
