// The chat text box: pieces and lines, wrapping, the glyph picture and the 16-bit tiles, scrolling by
// offset, right drag and scroll bar, and what it draws, on the null back end.

#include "platform/gdi/WinGdi.h"
#include "tests/ui/UITestDevice.h"
#include "ui/TextBoxScrollBar.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class TextBoxTest : public UIDeviceTest {
protected:
    void SetUp() override {
        UIDeviceTest::SetUp();
        box = make(FRect{20.0f, 30.0f, 250.0f, 180.0f});
    }
    void TearDown() override {
        box.reset();
        UIDeviceTest::TearDown();
    }

    std::unique_ptr<CTextBoxScrollBar> make(const FRect& rect) {
        auto created = std::make_unique<CTextBoxScrollBar>("TextArea", &rect, device, nullptr, nullptr);
        return created;
    }

    // n complete one-row lines "line 0" ...
    void addLines(int n) {
        for (int i = 0; i < n; ++i) {
            box->AddText(("line " + std::to_string(i) + "\n").c_str(), i % 4, i);
        }
    }

    // The tile draws of one frame (the box's own quads, not the scroll bar's).
    std::vector<RecordedDraw> frame() {
        draws().clear();
        box->Render();
        std::vector<RecordedDraw> tiles;
        for (const RecordedDraw& draw : draws()) {
            if (draw.state.textures[0].texture != 0) {
                tiles.push_back(draw);
            }
        }
        return tiles;
    }

    static std::string rowsOf(const std::vector<TextRow>& rows) {
        std::string out;
        for (const TextRow& row : rows) {
            out += (out.empty() ? "" : "|") + std::to_string(row.x) + ":" + row.text;
        }
        return out;
    }

    // The width of a text in the box's glyph picture.
    int widthOf(const std::string& text) {
        int width = 0;
        for (char c : text) {
            width += box->GetGlyphs().Advance(static_cast<uint8_t>(c));
        }
        return width;
    }

    std::unique_ptr<CTextBoxScrollBar> box;
};

// Everything that the reading of one tile gives back: its texels, top row first.
std::vector<WORD> readTile(IDirect3DTexture8* tile) {
    std::vector<WORD> texels;
    D3DLOCKED_RECT locked{};
    if (!tile || FAILED(tile->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        return texels;
    }
    for (int y = 0; y < 256; ++y) {
        const auto* row =
            reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        texels.insert(texels.end(), row, row + 256);
    }
    tile->UnlockRect(0);
    return texels;
}

} // namespace

TEST_F(TextBoxTest, APieceWithoutALineFeedWaitsForTheOneThatEndsTheLine) {
    box->AddText("You say: ", 2, 0);
    EXPECT_EQ(box->GetNewestLine(), nullptr);
    ASSERT_EQ(box->GetCurrentPieces().size(), 1u);
    EXPECT_TRUE(frame().empty());

    box->AddText("", 5, 0);
    EXPECT_EQ(box->GetNewestLine(), nullptr);
    EXPECT_EQ(box->GetCurrentPieces().size(), 2u);

    box->AddText("hello\n", 0, 77);
    const TextLine* line = box->GetNewestLine();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->pieces.size(), 3u);
    EXPECT_EQ(line->pieces[0].text, "You say: ");
    EXPECT_EQ(line->pieces[0].style, 2);
    EXPECT_EQ(line->pieces[1].text, "");
    EXPECT_EQ(line->pieces[2].style, 0);
    EXPECT_EQ(line->pieces[2].value, 77);
    EXPECT_TRUE(box->GetCurrentPieces().empty());
    EXPECT_EQ(box->GetNewestVisibleLine(), line);
    EXPECT_EQ(rowsOf(box->WrapLine(*line)), "0:You say: hello");
    // One tile row and one column of tiles for a 230 x 150 box.
    const std::vector<RecordedDraw> tiles = frame();
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].type, D3DPT_TRIANGLESTRIP);
}

TEST_F(TextBoxTest, GlyphPictureWidensVAndMAndASkipsControlCharactersAndLineHeightIsTheSpace) {
    box->AddText("x\n", 0, 0);
    const GlyphPicture& glyphs = box->GetGlyphs();
    ASSERT_TRUE(glyphs.IsBuilt());
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(-9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    ASSERT_NE(font, nullptr);
    HFONT previous = SelectObject(dc, font);
    for (char c : std::string("VAMBWa ")) {
        SIZE cell{};
        GetTextExtentPoint32A(dc, &c, 1, &cell);
        const int extra = (c == 'V' || c == 'A' || c == 'M') ? 1 : 0;
        const GlyphRect& rect = glyphs.Rect(static_cast<uint8_t>(c));
        EXPECT_EQ(rect.Width(), cell.cx + extra) << c;
        EXPECT_EQ(rect.Height(), cell.cy + extra) << c;
    }
    SIZE space{};
    GetTextExtentPoint32A(dc, " ", 1, &space);
    EXPECT_EQ(glyphs.LineHeight(), space.cy);
    // The default size -9 gives a positive cell height of 12 pixels.
    EXPECT_EQ(space.cy, 12);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_EQ(glyphs.Advance('\t'), 0);
    EXPECT_EQ(glyphs.Advance(0x1F), 0);
    // Windows-1252 letters above 127 have glyphs of their own.
    EXPECT_GT(glyphs.Advance(0xE9), 0);
    EXPECT_GT(glyphs.Advance(0xE5), 0);
}

TEST_F(TextBoxTest, RowsBreakAtTheLastBlankOrInsideALongWordAndContinueAtTheWrapIndent) {
    box->AddText("x\n", 0, 0);
    // Usable width: 230 - 30 = 200 pixels.
    const int usable = 200;
    const int m = widthOf("m");
    const std::string longWord(static_cast<size_t>(usable / m + 5), 'm');
    // As many "ab " as the row takes before the next would reach the usable width.
    std::string fitting;
    while (widthOf(fitting + "ab ") < usable) {
        fitting += "ab ";
    }
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int indent;
        std::string rows;
    };
    // How many m's the scan takes before the row is full: it stops once the width reaches 200.
    const int mPerRow = (usable + m - 1) / m;
    const std::string firstCut = longWord.substr(0, static_cast<size_t>(mPerRow));
    const std::string rest = longWord.substr(static_cast<size_t>(mPerRow));
    // After the blanks' row, the m's the scan takes before the row is full.
    const size_t mAfter = static_cast<size_t>((usable - widthOf(fitting) + m - 1) / m);
    const Case cases[] = {
        {"short line", {"hello world\n"}, 0, "0:hello world"},
        {"line feeds inside", {"a\nb\n"}, 0, "0:a|0:b"},
        {"empty row between", {"a\n\n"}, 0, "0:a|0:"},
        {"long word cut mid-word", {longWord + "\n"}, 0, "0:" + firstCut + "|0:" + rest},
        {"indent of continuation rows", {longWord + "\n"}, 14, "0:" + firstCut + "|14:" + rest},
        {"break at the last blank", {fitting + "mmmmmmmm\n"}, 6, "0:" + fitting + "|6:mmmmmmmm"},
        {"word cut at the end of a row in the next piece",
         {fitting, "mmmmmmmm\n"},
         0,
         "0:" + fitting + std::string(mAfter, 'm') + "|0:" + std::string(8 - mAfter, 'm')},
        {"piece breaking on its first blank starts the row",
         {fitting, " mmmmmmmm\n"},
         3,
         "0:" + fitting + "|3: mmmmmmmm"},
        {"control characters are skipped", {std::string("a\tb\x01") + "c\n"}, 0, "0:abc"},
    };
    for (const Case& c : cases) {
        TextLine line;
        for (const std::string& text : c.pieces) {
            line.pieces.push_back(TextPiece{text, 0, 0});
        }
        box->SetWrapIndent(c.indent);
        const std::vector<TextRow> rows = box->WrapLine(line);
        EXPECT_EQ(rowsOf(rows), c.rows) << c.name;
        EXPECT_EQ(box->MeasureLine(line), static_cast<int>(rows.size()) * box->GetLineHeight()) << c.name;
    }
}

TEST_F(TextBoxTest, AGreenGlyphIsWrittenWithTheCoverageNibbleAsAlpha) {
    TextBoxStyle green{};
    box->GetStyle(3, &green);
    green.color = 0xFF00FF00;
    box->SetStyle(3, &green);
    box->SetInteractive(false);
    box->AddText("W\n", 3, 0);
    const GlyphPicture& glyphs = box->GetGlyphs();
    const GlyphRect& rect = glyphs.Rect('W');
    const int lineHeight = glyphs.LineHeight();
    ASSERT_TRUE(box->GetTiles().HasText(0, 0));
    EXPECT_FALSE(box->GetTiles().HasText(1, 0));
    EXPECT_FALSE(box->GetTiles().HasText(0, 1));
    const std::vector<WORD> texels = readTile(box->GetTiles().Texture(0, 0));
    ASSERT_EQ(texels.size(), 256u * 256u);
    int covered = 0;
    // The one-row line stands on the bottom edge: glyph row gy is texture row 256 - lineHeight + gy.
    for (int gy = 0; gy < lineHeight; ++gy) {
        for (int gx = 0; gx < rect.Width(); ++gx) {
            const WORD texel = texels[static_cast<size_t>(256 - lineHeight + gy) * 256 + gx];
            const uint8_t coverage = glyphs.Coverage(rect.left + gx, rect.top + gy);
            EXPECT_EQ(texel, ((coverage >> 4) << 12) | 0x0F0) << gx << "," << gy;
            covered += coverage >= 16 ? 1 : 0;
        }
    }
    EXPECT_GT(covered, 10);
    // Nothing beside the glyph.
    EXPECT_EQ(texels[static_cast<size_t>(255) * 256 + rect.Width() + 2], 0);
    EXPECT_EQ(texels[static_cast<size_t>(256 - lineHeight - 1) * 256], 0);
}

// A row that would cross the box's top edge is not written: the box shows whole rows only, instead of
// the lower half of the oldest line under the chat window's top border.
TEST_F(TextBoxTest, ARowCrossingTheTopEdgeIsNotWritten) {
    const int lineHeight = box->GetLineHeight();
    ASSERT_GT(lineHeight, 3);
    box->SetInteractive(false);
    box->SetRect(20.0f, 30.0f, 230.0f, static_cast<float>(2 * lineHeight + lineHeight / 2), 2);
    for (int i = 0; i < 3; ++i) {
        box->AddText("WWW\n", 0, 0);
    }
    const std::vector<WORD> texels = readTile(box->GetTiles().Texture(0, 0));
    ASSERT_EQ(texels.size(), 256u * 256u);
    // Written texels in the box's rows from `from` to `to` up from its bottom edge.
    const auto written = [&](int from, int to) {
        int count = 0;
        for (int up = from; up < to; ++up) {
            for (int x = 0; x < 64; ++x) {
                count += (texels[static_cast<size_t>(255 - up) * 256 + static_cast<size_t>(x)] >> 12) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(written(0, lineHeight), 10);
    EXPECT_GT(written(lineHeight, 2 * lineHeight), 10);
    EXPECT_EQ(written(2 * lineHeight, 3 * lineHeight), 0);
    // The oldest line was reached: it crossed the top edge.
    EXPECT_FALSE(box->AllFits());
}

TEST_F(TextBoxTest, StylesOutsideTheTableDrawAsStyleZeroAndSettersIgnoreBadIndexes) {
    TextBoxStyle style{};
    box->GetStyle(0, &style);
    EXPECT_STREQ(style.name, "Styl 0");
    EXPECT_STREQ(style.fontFace, "Arial");
    EXPECT_EQ(style.size, -9);
    style.color = 0xFF0000FF;
    box->SetStyle(0, &style);
    TextBoxStyle unchanged{};
    box->GetStyle(19, &unchanged);
    EXPECT_STREQ(unchanged.name, "Styl 19");
    box->SetStyle(20, &style);
    box->SetStyle(-1, &style);
    TextBoxStyle out{};
    out.size = 1234;
    box->GetStyle(20, &out);
    EXPECT_EQ(out.size, 1234);

    box->SetInteractive(false);
    box->AddText("W\n", 27, 0);
    const std::vector<WORD> texels = readTile(box->GetTiles().Texture(0, 0));
    int blue = 0;
    for (WORD texel : texels) {
        if (texel >> 12) {
            EXPECT_EQ(texel & 0x0FFF, 0x00F);
            ++blue;
        }
    }
    EXPECT_GT(blue, 0);
}

TEST_F(TextBoxTest, AHundredLinesInATenLineBoxWriteAboutTenAndScrollBackAndForward) {
    const int lineHeight = box->GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    box->SetRect(20.0f, 30.0f, 230.0f, static_cast<float>(10 * lineHeight), 2);
    addLines(100);
    EXPECT_FALSE(box->AllFits());
    EXPECT_TRUE(box->IsTracking());
    // The layout walks from the newest line until one crosses the top edge: the eleventh.
    int written = 0;
    for (const TextLine* line = box->GetNewestVisibleLine(); line; line = line->older) {
        ++written;
        if (line == box->GetTopLine()) {
            break;
        }
    }
    EXPECT_EQ(written, 11);
    EXPECT_EQ(box->GetTopLine()->pieces[0].text, "line 89\n");

    box->ScrollBack(-5);
    EXPECT_FALSE(box->IsTracking());
    EXPECT_EQ(box->GetScrollOffset(), -5);
    // Back past the newest line's own height: the next older line becomes the newest visible.
    box->ScrollBack(-lineHeight);
    EXPECT_EQ(box->GetNewestVisibleLine()->pieces[0].text, "line 98\n");
    EXPECT_EQ(box->GetScrollOffset(), -5);
    // Forward at most a line height per call, until the newest line tracks again on the bottom edge.
    box->ScrollForward(100);
    EXPECT_EQ(box->GetNewestVisibleLine()->pieces[0].text, "line 99\n");
    EXPECT_FALSE(box->IsTracking());
    box->ScrollForward(100);
    EXPECT_TRUE(box->IsTracking());
    EXPECT_EQ(box->GetScrollOffset(), 0);
    // A new line shows at once while tracking.
    box->AddText("newest\n", 0, 0);
    EXPECT_EQ(box->GetNewestVisibleLine(), box->GetNewestLine());
}

// A flood of lines keeps the box at its bound: the oldest lines go, the content height and the scroll
// bar's range stay those of the kept lines, the newest line shows, scrolling back reaches the oldest
// kept line, and a view scrolled back that far follows the lines still kept.
TEST_F(TextBoxTest, AFloodOfLinesKeepsTheNewestAtTheBound) {
    // The flood goes to a box without a device yet, as a layout's text area is until its chat window
    // gives it one: all its work but the writing of glyphs into the tiles, which the frames below do.
    const FRect rect{20.0f, 30.0f, 250.0f, 180.0f};
    box = std::make_unique<CTextBoxScrollBar>("TextArea", &rect, nullptr, nullptr, nullptr);
    const int lineHeight = box->GetLineHeight();
    const int bound = CTextBoxScrollBar::kMaxLines;
    constexpr int kFlood = 100000;
    const auto keptLines = [&] {
        int count = 0;
        const TextLine* newer = nullptr;
        for (const TextLine* line = box->GetNewestLine(); line; line = line->older) {
            EXPECT_EQ(line->newer, newer);
            newer = line;
            ++count;
        }
        EXPECT_EQ(newer, box->GetOldestLine());
        return count;
    };
    const auto textOf = [](const TextLine* line) {
        return line ? line->pieces[0].text : std::string("none");
    };
    for (int i = 0; i < kFlood; ++i) {
        box->AddText(("line " + std::to_string(i) + "\n").c_str(), i % 4, i);
        if (i % 1000 == 999) {
            ASSERT_LE(keptLines(), bound) << "after " << i + 1 << " lines";
        }
    }
    EXPECT_EQ(keptLines(), bound);
    EXPECT_EQ(box->GetLineCount(), bound);
    EXPECT_EQ(textOf(box->GetOldestLine()), "line " + std::to_string(kFlood - bound) + "\n");
    EXPECT_EQ(box->GetContentHeight(), bound * lineHeight);
    EXPECT_EQ(box->GetScrollBar()->GetMaximum(), bound * lineHeight);
    EXPECT_TRUE(box->IsTracking());
    EXPECT_EQ(box->GetNewestVisibleLine(), box->GetNewestLine());
    EXPECT_EQ(textOf(box->GetNewestLine()), "line 99999\n");
    box->SetDevice(device);
    EXPECT_FALSE(frame().empty());

    // Back a line at a time, as far as it goes: to the oldest kept line, whole in the box.
    for (int i = 0; i < bound + 2 && !box->AllFits(); ++i) {
        box->ScrollBack(-lineHeight);
    }
    EXPECT_FALSE(box->IsTracking());
    EXPECT_TRUE(box->AllFits());
    int shown = 0;
    for (const TextLine* line = box->GetNewestVisibleLine(); line; line = line->older) {
        ++shown;
    }
    // The layout reached the oldest kept line without passing the box's top.
    EXPECT_LE(shown * lineHeight + box->GetScrollOffset(), 150);
    EXPECT_GT(shown, 1);
    EXPECT_EQ(box->GetTopLine(), nullptr);

    // More lines push the oldest out from under the view, which follows them past the lines it had when
    // it got there: the box stays full, the oldest kept line's top where the oldest line's was.
    // Every line is one row.
    const auto topOfOldest = [&] {
        int top = box->GetScrollOffset();
        for (const TextLine* line = box->GetNewestVisibleLine(); line; line = line->older) {
            top += lineHeight;
        }
        return top;
    };
    const int top = topOfOldest();
    EXPECT_GT(top, 150 - lineHeight);
    for (int i = 0; i < 2 * shown; ++i) {
        SCOPED_TRACE(i);
        box->AddText("more\n", 0, 0);
        EXPECT_EQ(topOfOldest(), top);
        EXPECT_TRUE(box->AllFits());
        EXPECT_FALSE(box->IsTracking());
    }
    EXPECT_EQ(textOf(box->GetOldestLine()), "line " + std::to_string(kFlood - bound + 2 * shown) + "\n");
    EXPECT_FALSE(frame().empty());
    EXPECT_EQ(keptLines(), bound);
    EXPECT_EQ(box->GetContentHeight(), bound * lineHeight);
    EXPECT_EQ(box->GetScrollBar()->GetMaximum(), bound * lineHeight);
    // A view two screens on from the oldest line keeps its lines while the oldest go.
    for (int i = 0; i < 2 * shown; ++i) {
        box->ScrollForward(lineHeight);
    }
    const TextLine* kept = box->GetNewestVisibleLine();
    const int offset = box->GetScrollOffset();
    for (int i = 0; i < 3; ++i) {
        box->AddText("more\n", 0, 0);
        EXPECT_EQ(box->GetNewestVisibleLine(), kept);
        EXPECT_EQ(box->GetScrollOffset(), offset);
        EXPECT_FALSE(box->AllFits());
    }
    // Forward all the way: tracking the newest line again.
    for (int i = 0; i < bound + 2 && !box->IsTracking(); ++i) {
        box->ScrollForward(lineHeight);
    }
    EXPECT_TRUE(box->IsTracking());
    EXPECT_EQ(box->GetNewestVisibleLine(), box->GetNewestLine());

    // A box without height, scrolled back to the oldest line: that line is the newest visible one and
    // lies wholly below the bottom edge. The view moves on to the next line as the oldest goes.
    box->SetRect(20.0f, 30.0f, 230.0f, 0.0f, 2);
    for (int i = 0; i < bound + 2 && !box->AllFits(); ++i) {
        box->ScrollBack(-lineHeight);
    }
    ASSERT_EQ(box->GetNewestVisibleLine(), box->GetOldestLine());
    EXPECT_EQ(box->GetScrollOffset(), -lineHeight);
    for (int i = 0; i < 3; ++i) {
        box->AddText("more\n", 0, 0);
        EXPECT_EQ(box->GetNewestVisibleLine(), box->GetOldestLine());
        EXPECT_EQ(box->GetScrollOffset(), -lineHeight);
        EXPECT_EQ(box->GetLineCount(), bound);
    }
}

TEST_F(TextBoxTest, NothingScrollsBackWhileEverythingFits) {
    addLines(3);
    EXPECT_TRUE(box->AllFits());
    box->ScrollBack(-20);
    EXPECT_TRUE(box->IsTracking());
    EXPECT_EQ(box->GetScrollOffset(), 0);
    box->ScrollForward(5);
    EXPECT_EQ(box->GetScrollOffset(), 0);
}

TEST_F(TextBoxTest, ARightDragUpFiftyPixelsScrollsFivePixelsAFrame) {
    box->SetScrollBarShown(false);
    addLines(100);
    const FPoint start{100.0f, 120.0f};
    EXPECT_TRUE(box->OnRButtonDown(start));
    EXPECT_TRUE(box->OnMouseMove(FPoint{100.0f, 70.0f}));
    EXPECT_FLOAT_EQ(box->GetDragSpeed(), -5.0f);
    frame();
    EXPECT_EQ(box->GetScrollOffset(), -5);
    frame();
    EXPECT_EQ(box->GetScrollOffset(), -10);
    EXPECT_FALSE(box->OnRButtonUp(start));
    frame();
    EXPECT_EQ(box->GetScrollOffset(), -10);
    // A press outside, or with right drag turned off, starts nothing.
    EXPECT_FALSE(box->OnRButtonDown(FPoint{5.0f, 5.0f}));
    box->SetRightDragAllowed(false);
    EXPECT_FALSE(box->OnRButtonDown(start));
    EXPECT_FALSE(box->IsDragging());
}

TEST_F(TextBoxTest, MovingTheThumbMovesTheTextOnePixelPerUnit) {
    addLines(100);
    CScrollBar* bar = box->GetScrollBar();
    ASSERT_TRUE(bar->IsNeeded());
    EXPECT_EQ(bar->GetMaximum(), box->GetContentHeight());
    FRect thumb;
    bar->GetThumb()->GetScreenRect(thumb);
    const int before = bar->GetPosition();
    // The thumb stands at the newest line: the far end of the bar.
    FRect barRect;
    bar->GetScreenRect(barRect);
    EXPECT_NEAR(thumb.bottom, barRect.bottom, 1.0f);

    const FPoint grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ASSERT_TRUE(box->OnLButtonDown(grab));
    ASSERT_TRUE(box->OnMouseMove(FPoint{grab.x, grab.y - 2.0f}));
    const int moved = before - bar->GetPosition();
    ASSERT_GT(moved, 0);
    // Offset is measured against the newest visible line; the pixels scrolled are what counts.
    int scrolled = -box->GetScrollOffset();
    for (const TextLine* line = box->GetNewestLine(); line != box->GetNewestVisibleLine();
         line = line->older) {
        scrolled += box->GetLineHeight();
    }
    EXPECT_EQ(scrolled, moved);
    // Back down by the same pixels: back where it was, tracking again.
    ASSERT_TRUE(box->OnMouseMove(grab));
    EXPECT_EQ(bar->GetPosition(), before);
    EXPECT_FALSE(box->OnLButtonUp(grab));
}

// The tiles in white with the fade alpha: the window colour (the dark panel text colour the colour
// schemes give text boxes) does not tint the styles' colours.
TEST_F(TextBoxTest, DrawsItsTilesFromTheBottomEdgeUpInWhite) {
    auto tall = make(FRect{10.0f, 20.0f, 10.0f + 510.0f, 20.0f + 550.0f});
    tall->SetScrollBarShown(false);
    for (int i = 0; i < 200; ++i) {
        tall->AddText("a fairly long line of chat text for the tiles\n", 0, 0);
    }
    tall->SetColor(0xFF102030);
    draws().clear();
    tall->Render();
    // 510 x 550: columns of 256 and 254, rows of 256, 256 and 38; only tiles that hold text.
    std::vector<RecordedDraw> quads;
    for (const RecordedDraw& draw : draws()) {
        quads.push_back(draw);
    }
    ASSERT_EQ(quads.size(), 3u);
    for (size_t row = 0; row < quads.size(); ++row) {
        const std::vector<UIVertex>& v = quads[row].vertices;
        ASSERT_EQ(v.size(), 4u);
        const float rowHeight = row < 2 ? 256.0f : 38.0f;
        const float bottom = 570.0f - 256.0f * static_cast<float>(row) - 0.5f;
        EXPECT_FLOAT_EQ(v[0].x, 9.5f);
        EXPECT_FLOAT_EQ(v[0].y, bottom);
        EXPECT_FLOAT_EQ(v[1].y, bottom - rowHeight);
        EXPECT_FLOAT_EQ(v[2].x, 9.5f + 256.0f);
        EXPECT_FLOAT_EQ(v[0].v, 1.0f);
        EXPECT_FLOAT_EQ(v[1].v, 1.0f - rowHeight / 256.0f);
        EXPECT_FLOAT_EQ(v[2].u, 1.0f);
        EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    }
}

TEST_F(TextBoxTest, ClearEmptiesTheBoxAndTracksAgain) {
    box->SetRect(20.0f, 30.0f, 230.0f, 40.0f, 2);
    addLines(20);
    box->AddText("pending", 0, 0);
    box->ScrollBack(-3);
    box->Clear();
    EXPECT_EQ(box->GetNewestLine(), nullptr);
    EXPECT_EQ(box->GetOldestLine(), nullptr);
    EXPECT_EQ(box->GetNewestVisibleLine(), nullptr);
    EXPECT_TRUE(box->GetCurrentPieces().empty());
    EXPECT_TRUE(box->IsTracking());
    EXPECT_EQ(box->GetScrollOffset(), 0);
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(box->GetContentHeight(), 0);
}

// A frame keeps the tiles as the last layout wrote them while nothing the layout depends on changed;
// after each change the next frame writes them again, as a fresh layout would.
TEST_F(TextBoxTest, AnUnchangedBoxKeepsItsTilesAndAChangeWritesThemAgain) {
    addLines(40);
    const auto tileWrites = [&] {
        backend().setLogging(true);
        backend().clearLog();
        frame();
        int writes = 0;
        for (const D3D8NullCall* upload : backend().callsOf(D3D8NullCall::Kind::UploadTexture)) {
            for (int tile = 0; tile < TextTileGrid::kColumns * TextTileGrid::kRows; ++tile) {
                IDirect3DTexture8* texture =
                    box->GetTiles().Texture(tile % TextTileGrid::kColumns, tile / TextTileGrid::kColumns);
                writes += texture && texture->backendTexture() == upload->handle ? 1 : 0;
            }
        }
        return writes;
    };
    const auto tiles = [&] {
        std::vector<WORD> texels;
        for (int tile = 0; tile < TextTileGrid::kColumns * TextTileGrid::kRows; ++tile) {
            const std::vector<WORD> one = readTile(
                box->GetTiles().Texture(tile % TextTileGrid::kColumns, tile / TextTileGrid::kColumns));
            texels.insert(texels.end(), one.begin(), one.end());
        }
        return texels;
    };
    TextBoxStyle red{};
    box->GetStyle(1, &red);
    red.color = 0xFFFF0000;
    EXPECT_EQ(tileWrites(), 0) << "the lines were laid out as they came";
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a style", [&] { box->SetStyle(1, &red); }},
        {"the wrap indent", [&] { box->SetWrapIndent(12); }},
        {"a narrower box", [&] { box->SetRect(0.0f, 0.0f, 150.0f, 150.0f, 0); }},
        {"a lower box", [&] { box->SetRect(0.0f, 0.0f, 150.0f, 60.0f, 0); }},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_GT(tileWrites(), 0) << c.name;
        const std::vector<WORD> drawn = tiles();
        EXPECT_EQ(tileWrites(), 0) << c.name;
        EXPECT_EQ(tiles(), drawn) << c.name;
        box->Layout();
        EXPECT_EQ(tiles(), drawn) << c.name << ": a fresh layout writes the same";
    }
    // A right drag scrolls every frame until the button goes up.
    ASSERT_TRUE(box->OnRButtonDown(FPoint{60.0f, 50.0f}));
    box->OnMouseMove(FPoint{60.0f, 30.0f});
    EXPECT_GT(tileWrites(), 0);
    EXPECT_GT(tileWrites(), 0);
    box->OnRButtonUp(FPoint{60.0f, 30.0f});
    EXPECT_EQ(tileWrites(), 0);
}
