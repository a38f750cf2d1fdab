// Bitmap fonts on the null back end: the glyph atlas against the GDI stand-in's own metrics, the
// laid-out quads of a text, wrapping, carets, drawing with the font's states, and bad input.

#include "EngineTestDevice.h"
#include "engine/D3DFont2.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// The GDI cell of every character 32 to 255 and the cell height, for a face at a pixel height.
struct GdiCells {
    std::array<SIZE, 256> cells{};
    LONG height = 0;
};

GdiCells gdiCells(const char* face, int pixelHeight) {
    GdiCells out;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH, face);
    HFONT previous = SelectObject(dc, font);
    for (int code = 32; code < 256; ++code) {
        const char character = static_cast<char>(code);
        GetTextExtentPoint32A(dc, &character, 1, &out.cells[code]);
    }
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    out.height = metrics.tmHeight;
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return out;
}

// The atlas's pixels, read through a lock of its (managed) level 0.
std::vector<WORD> atlasTexels(CD3DFont2& font) {
    const UINT side = font.atlasSize();
    std::vector<WORD> texels(static_cast<size_t>(side) * side);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(font.atlas()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT row = 0; row < side; ++row) {
        const auto* in = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch;
        for (UINT column = 0; column < side; ++column) {
            texels[row * side + column] = static_cast<WORD>(in[column * 2] | (in[column * 2 + 1] << 8));
        }
    }
    font.atlas()->UnlockRect(0);
    return texels;
}

float glyphWidth(const CD3DFont2& font, uint8_t code) {
    const FontGlyph& g = font.glyph(code);
    return (g.tu2 - g.tu1) * static_cast<float>(font.atlasSize()) / font.textScale();
}

float textWidth(const CD3DFont2& font, const std::string& text) {
    float width = 0.0f;
    for (char c : text) {
        width += glyphWidth(font, static_cast<uint8_t>(c));
    }
    return width;
}

class FontTest : public EngineDeviceTest {
protected:
    void TearDown() override {
        fonts.clear();
        EngineDeviceTest::TearDown();
    }

    D3D8NullBackend& backend() { return static_cast<D3D8NullBackend&>(device->backend()); }

    CD3DFont2& makeFont(const char* face, int size, DWORD flags = 0) {
        fonts.push_back(std::make_unique<CD3DFont2>(face, size, flags));
        CD3DFont2& font = *fonts.back();
        EXPECT_EQ(font.createGlyphTexture(device), 0);
        font.recordStateBlocks();
        return font;
    }

    // The quads of a slot as the draw hands them to the back end.
    std::vector<FontVertex> drawnVertices(CD3DFont2& font, int slot, float x = 0, float y = 0) {
        backend().clearLog();
        device->BeginScene();
        EXPECT_TRUE(font.drawText(x, y, 0.0f, slot, 0));
        device->EndScene();
        auto draws = backend().callsOf(D3D8NullCall::Kind::Draw);
        EXPECT_EQ(draws.size(), 1u);
        std::vector<FontVertex> vertices;
        if (draws.size() == 1) {
            const std::vector<BYTE>* data = backend().bufferData(draws[0]->handle);
            EXPECT_NE(data, nullptr);
            if (data) {
                vertices.resize(data->size() / sizeof(FontVertex));
                std::memcpy(vertices.data(), data->data(), vertices.size() * sizeof(FontVertex));
            }
        }
        return vertices;
    }

    std::vector<std::unique_ptr<CD3DFont2>> fonts;
};

// ---------------------------------------------------------------------------------------------
// Atlas

TEST_F(FontTest, AtlasSizeAndCellsFollowTheGdiMetricsOfTheSameFace) {
    struct Case {
        const char* face;
        int size;
        UINT atlas;
    };
    const Case cases[] = {{"Arial", 12, 256},
                          {"Tahoma", 12, 256},
                          {"Arial", 24, 512},
                          {"Arial", 48, 1024},
                          {"Arial", -12, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size));
        CD3DFont2& font = makeFont(c.face, c.size);
        EXPECT_EQ(font.atlasSize(), c.atlas);
        EXPECT_FLOAT_EQ(font.textScale(), 1.0f);
        const int pixels = MulDiv(std::abs(c.size), 96, 72);
        const GdiCells gdi = gdiCells(c.face, pixels);
        const float side = static_cast<float>(c.atlas);
        for (int code = 32; code < 256; ++code) {
            const FontGlyph& g = font.glyph(static_cast<uint8_t>(code));
            const int extra = (code == 'V' || code == 'A' || code == 'M') ? 1 : 0;
            ASSERT_FLOAT_EQ((g.tu2 - g.tu1) * side, static_cast<float>(gdi.cells[code].cx + extra)) << code;
            ASSERT_FLOAT_EQ((g.tv2 - g.tv1) * side, static_cast<float>(gdi.cells[code].cy + extra)) << code;
            ASSERT_LE(g.tu2, 1.0f) << code;
            ASSERT_LE(g.tv2, 1.0f) << code;
        }
        EXPECT_EQ(font.getLineHeight(), gdi.height);
        EXPECT_EQ(font.getLogicalHeight(), -pixels * (c.size < 0 ? -1 : 1));
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(font.atlas()->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
}

TEST_F(FontTest, AtlasTexelsAreWhiteWithCoverageAsAlphaInsideTheGlyphCells) {
    CD3DFont2& font = makeFont("Arial", 24);
    const std::vector<WORD> texels = atlasTexels(font);
    const UINT side = font.atlasSize();
    auto inCell = [&](uint8_t code, UINT x, UINT y) {
        const FontGlyph& g = font.glyph(code);
        return x >= g.tu1 * side && x < g.tu2 * side && y >= g.tv1 * side && y < g.tv2 * side;
    };
    int opaqueInM = 0;
    for (UINT y = 0; y < side; ++y) {
        for (UINT x = 0; x < side; ++x) {
            const WORD texel = texels[y * side + x];
            ASSERT_TRUE(texel == 0 || (texel & 0x0FFF) == 0x0FFF) << x << "," << y;
            ASSERT_FALSE(texel != 0 && inCell(' ', x, y)) << "ink in the space's cell";
            if (texel >> 12 == 15 && inCell('M', x, y)) {
                ++opaqueInM;
            }
        }
    }
    EXPECT_GT(opaqueInM, 20);
    // A cell that GDI draws nothing into stays transparent; the gap column right of "M" too.
    const FontGlyph& m = font.glyph('M');
    const UINT gapX = static_cast<UINT>(m.tu2 * side); // one past the widened cell: the 1-pixel gap
    for (UINT y = static_cast<UINT>(m.tv1 * side); y < static_cast<UINT>(m.tv2 * side) - 1; ++y) {
        EXPECT_EQ(texels[y * side + gapX], 0) << y;
    }
}

TEST_F(FontTest, SmallCardShrinksTheAtlasAndDrawsGlyphsEnlarged) {
    createDevice(512);
    CD3DFont2& font = makeFont("Arial", 48);
    EXPECT_EQ(font.atlasSize(), 512u);
    EXPECT_FLOAT_EQ(font.textScale(), 0.5f);
    const GdiCells gdi = gdiCells("Arial", MulDiv(48, 48, 72));
    EXPECT_FLOAT_EQ(glyphWidth(font, 'x'), 2.0f * static_cast<float>(gdi.cells['x'].cx));
    // The lines grow with the glyphs, so that enlarged lines do not overlap.
    EXPECT_EQ(font.getLineHeight(), 2 * gdi.height);
    EXPECT_EQ(font.getLogicalHeight(), -MulDiv(48, 48, 72));
}

TEST_F(FontTest, GlyphsOfWideFacesStayInsideTheAtlas) {
    // Sizes near the top of a size class do not fit the class's atlas with these faces: the atlas
    // grows, or on a small card the glyphs are rasterised smaller.
    for (int size : {20, 40}) {
        SCOPED_TRACE(size);
        CD3DFont2& font = makeFont("Tahoma", size);
        for (int code = 32; code < 256; ++code) {
            ASSERT_LE(font.glyph(static_cast<uint8_t>(code)).tv2, 1.0f) << code;
        }
        EXPECT_FLOAT_EQ(font.textScale(), 1.0f);
        EXPECT_EQ(font.atlasSize(), size == 20 ? 512u : 1024u);
    }
    fonts.clear();
    createDevice(256);
    CD3DFont2& small = makeFont("Tahoma", 40);
    EXPECT_EQ(small.atlasSize(), 256u);
    EXPECT_LT(small.textScale(), 0.5f);
    for (int code = 32; code < 256; ++code) {
        ASSERT_LE(small.glyph(static_cast<uint8_t>(code)).tv2, 1.0f) << code;
    }
    const int drawn = MulDiv(40, 96, 72);
    EXPECT_NEAR(small.getLineHeight(), gdiCells("Tahoma", drawn).height, 0.15 * drawn);
}

// ---------------------------------------------------------------------------------------------
// Layout and drawing

TEST_F(FontTest, OneLineTextFillsItsQuadsFromTheOriginAndDrawsWithTheFontStates) {
    CD3DFont2& font = makeFont("Arial", 12);
    const D3DCOLOR color = 0xFF102030;
    const int slot = font.addText("Hello, World", 1000.0f, 30.0f, color, 0);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(font.getLineCount(slot), 1);
    EXPECT_FLOAT_EQ(font.getTextWidth(slot), 1000.0f);
    EXPECT_FLOAT_EQ(font.getTextHeight(slot), 30.0f);
    EXPECT_EQ(font.getTextColor(slot), color);

    // Previous state that the draw must leave as it found it.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    device->SetTransform(D3DTS_WORLD, &world);

    const std::vector<FontVertex> vertices = drawnVertices(font, slot, 100.0f, 50.0f);
    const D3D8NullCall* draw = backend().callsOf(D3D8NullCall::Kind::Draw).at(0);
    EXPECT_EQ(draw->primitiveCount, 24u);
    EXPECT_EQ(draw->fvf, kFontVertexFvf);
    EXPECT_EQ(draw->stride, 24u);
    EXPECT_EQ(draw->type, D3DPT_TRIANGLELIST);
    EXPECT_FLOAT_EQ(draw->state.transforms[D3DTS_WORLD]._41, 101.0f);
    EXPECT_FLOAT_EQ(draw->state.transforms[D3DTS_WORLD]._42, 52.0f);
    EXPECT_FLOAT_EQ(draw->state.transforms[D3DTS_WORLD]._43, 3.0f);
    EXPECT_EQ(draw->state.renderStates[D3DRS_ALPHABLENDENABLE], TRUE);
    EXPECT_EQ(draw->state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_ALWAYS));
    EXPECT_EQ(draw->state.stageStates[0][D3DTSS_ALPHAARG2], D3DTA_TFACTOR);
    EXPECT_EQ(draw->state.stageStates[0][D3DTSS_MINFILTER], static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_NE(draw->state.textures[0].texture, 0u);

    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, FALSE);
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_LESSEQUAL));
    D3DMATRIX after{};
    device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_FLOAT_EQ(after._41, 1.0f);
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    // The bounding box of the quads: from the half-pixel-shifted origin to the text's width and
    // one line height.
    ASSERT_EQ(vertices.size(), 12u * 6u);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const FontVertex& v : vertices) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
        EXPECT_EQ(v.color, color);
        EXPECT_EQ(v.z, 0.0f);
    }
    const float width = textWidth(font, "Hello, World");
    EXPECT_FLOAT_EQ(minX, -0.5f);
    EXPECT_FLOAT_EQ(minY, -0.5f);
    EXPECT_FLOAT_EQ(maxX, width - 0.5f);
    EXPECT_FLOAT_EQ(maxY, static_cast<float>(font.getLineHeight()) - 0.5f);
    float x = 0, y = 0;
    font.getTextExtent(slot, &x, &y);
    EXPECT_FLOAT_EQ(x, width - 0.5f);
    EXPECT_FLOAT_EQ(y, static_cast<float>(font.getLineHeight()) - 0.5f);
    font.getCharPosition(slot, 5, &x, &y);
    EXPECT_FLOAT_EQ(x, textWidth(font, "Hello") - 0.5f);
    EXPECT_FLOAT_EQ(y, -0.5f);
    // The first quad: two triangles over the "H" cell with its atlas rectangle.
    const FontGlyph& h = font.glyph('H');
    EXPECT_FLOAT_EQ(vertices[0].tu, h.tu1);
    EXPECT_FLOAT_EQ(vertices[0].tv, h.tv2);
    EXPECT_FLOAT_EQ(vertices[3].tu, h.tu2);
    EXPECT_FLOAT_EQ(vertices[3].tv, h.tv1);

    // Draw flag 4 samples linearly for that draw only.
    backend().clearLog();
    device->BeginScene();
    EXPECT_TRUE(font.drawText(0, 0, 0, slot, CD3DFont2::kDrawLinear));
    device->EndScene();
    EXPECT_EQ(backend().callsOf(D3D8NullCall::Kind::Draw).at(0)->state.stageStates[0][D3DTSS_MINFILTER],
              static_cast<DWORD>(D3DTEXF_LINEAR));
}

TEST_F(FontTest, WrappingBreaksAtSpacesInsideWordsAndAtLineFeeds) {
    CD3DFont2& font = makeFont("Arial", 12);
    const float line = static_cast<float>(font.getLineHeight());
    const float wrap = textWidth(font, "alpha beta") + 2.0f;

    struct Case {
        const char* text;
        float width;
        int lines;
        std::vector<int> rowStarts; // glyph index where each row begins
    };
    const float word = textWidth(font, "abcde");
    const Case cases[] = {
        {"alpha beta gamma", wrap, 2, {0, 11}}, // the space stays at the end of line 1
        {"a\nb\nc", 1000.0f, 3, {0, 1, 2}},     // each line feed starts a line
        {"a\n\nb", 1000.0f, 2, {0, 1}},         // consecutive line feeds make one break
        {"\nab", 1000.0f, 2, {0}},              // a leading line feed leaves the first line empty
        {"abcdefghij", word, 2, {0, 5}},        // a word wider than the line breaks where it overflows
        {"ab cd", 0.0f, 1, {0}},                // no width: nothing wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int slot = font.addText(c.text, c.width, 30.0f, 0xFFFFFFFF, 0);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(font.getLineCount(slot), c.lines);
        const std::vector<FontVertex> vertices = drawnVertices(font, slot);
        // The rows of the drawn glyphs, by their tops.
        std::vector<int> starts;
        float lastTop = -1e9f;
        for (size_t g = 0; g * 6 < vertices.size(); ++g) {
            const FontVertex& topLeft = vertices[g * 6 + 1];
            if (topLeft.x == 0.0f && topLeft.y == 0.0f) {
                break; // the unused tail of the buffer
            }
            if (topLeft.y != lastTop) {
                EXPECT_FLOAT_EQ(topLeft.x, -0.5f) << "row starts at the left";
                starts.push_back(static_cast<int>(g));
                lastTop = topLeft.y;
            }
        }
        if (std::string(c.text) == "\nab") {
            EXPECT_FLOAT_EQ(lastTop, line - 0.5f);
        }
        EXPECT_EQ(starts, c.rowStarts);
        EXPECT_FLOAT_EQ(font.measureText(c.text, static_cast<int>(c.width), 0), (c.lines - 1) * line);
        font.removeText(slot);
    }
}

TEST_F(FontTest, JustifiedLinesSpreadToTheWrapWidthAndTheLastLineKeepsTheSpacing) {
    CD3DFont2& font = makeFont("Arial", 12);
    const float wrap = textWidth(font, "alpha beta") + 6.0f;
    const int plain = font.addText("alpha beta gamma", wrap, 30.0f, 0xFFFFFFFF, 0);
    const int justified = font.addText("alpha beta gamma", wrap, 30.0f, 0xFFFFFFFF, 1);
    const std::vector<FontVertex> a = drawnVertices(font, plain);
    const std::vector<FontVertex> b = drawnVertices(font, justified);
    // Line 1 of the justified text: "alpha beta" (10 characters) spread over the wrap width.
    const float extra = (static_cast<float>(static_cast<int>(wrap)) - textWidth(font, "alpha beta")) / 10.0f;
    EXPECT_FLOAT_EQ(b[9 * 6 + 3].x, textWidth(font, "alpha beta") + 9 * extra - 0.5f);
    EXPECT_FLOAT_EQ(a[9 * 6 + 3].x, textWidth(font, "alpha beta") - 0.5f);
    // The justified text drops the breaking space; its last line "gamma" keeps the spacing.
    EXPECT_FLOAT_EQ(b[10 * 6 + 1].x, -0.5f);
    EXPECT_FLOAT_EQ(b[10 * 6 + 3].x, glyphWidth(font, 'g') - 0.5f);
    EXPECT_FLOAT_EQ(b[11 * 6 + 1].x, glyphWidth(font, 'g') + extra - 0.5f);
    // The plain text keeps the space on line 1 and starts line 2 at "gamma" with no spacing.
    EXPECT_FLOAT_EQ(a[11 * 6 + 1].x, -0.5f);
    EXPECT_FLOAT_EQ(a[12 * 6 + 1].x, glyphWidth(font, 'g') - 0.5f);
}

TEST_F(FontTest, FitTextFindsTheLastCharacterOfTheLimitLine) {
    CD3DFont2& font = makeFont("Arial", 12);
    const char* text = "one two three four five";
    const float wrap = textWidth(font, "one two") + 2.0f;
    // Lines: "one two ", "three ", "four five" or similar; line 1 is wrapped.
    const char* last = font.fitText(text, wrap, 0.0f, 1, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last - text, 7); // the space after "two" ends line 1
    EXPECT_EQ(font.fitText(text, 10000.0f, 0.0f, 1, 0), nullptr);
    EXPECT_EQ(font.fitText(text, wrap, 0.0f, 0, 0), nullptr);
    EXPECT_EQ(font.fitText(nullptr, wrap, 0.0f, 1, 0), nullptr);
}

TEST_F(FontTest, CaretMovesBetweenRowsToTheNearestGlyphEdge) {
    CD3DFont2& font = makeFont("Courier New", 12); // every glyph equally wide
    const float wrap = textWidth(font, "abcd ") + 1.0f;
    const int slot = font.addText("abcd efgh ijkl", wrap, 30.0f, 0xFFFFFFFF, 0);
    ASSERT_EQ(font.getLineCount(slot), 3);
    // Glyphs: "abcd " is 1-5, "efgh " 6-10, "ijkl" 11-14.
    EXPECT_EQ(font.caretLineDown(slot, 2), 7);
    EXPECT_EQ(font.caretLineDown(slot, 7), 12);
    EXPECT_EQ(font.caretLineDown(slot, 12), 12); // no row below
    EXPECT_EQ(font.caretLineUp(slot, 12), 7);
    EXPECT_EQ(font.caretLineUp(slot, 7), 2);
    EXPECT_EQ(font.caretLineUp(slot, 2), 2); // the first row stays
    EXPECT_EQ(font.caretLineUp(slot, 0), 0);
    EXPECT_EQ(font.caretLineDown(slot, -3), -3);
    EXPECT_EQ(font.caretLineDown(slot, 0), 6); // the start moves to the second row's first glyph
    EXPECT_EQ(font.caretLineDown(slot, 1000), 14);
    float x = 0, y = 0;
    font.getCharPosition(slot, 1000, &x, &y);
    EXPECT_FLOAT_EQ(y, 2 * static_cast<float>(font.getLineHeight()) - 0.5f);
    font.getCharPosition(slot, 0, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(FontTest, SlotsAreReusedGrowAndRefuseInvalidIndices) {
    CD3DFont2& font = makeFont("Arial", 12);
    for (int i = 0; i < 21; ++i) {
        ASSERT_EQ(font.addText("x", 100.0f, 10.0f, 0xFFFFFFFF, 0), i);
    }
    EXPECT_EQ(font.slotCount(), 40);
    EXPECT_TRUE(font.removeText(3));
    EXPECT_FALSE(font.removeText(3));
    EXPECT_EQ(font.addText("y", 100.0f, 10.0f, 0xFFFFFFFF, 0), 3);
    for (int bad : {-1, 21, 40, 1000}) {
        float x = 1, y = 1;
        EXPECT_FALSE(font.removeText(bad));
        EXPECT_FALSE(font.drawText(0, 0, 0, bad, 0));
        EXPECT_FALSE(font.setTextColor(bad, 0xFF00FF00));
        EXPECT_EQ(font.getTextColor(bad), 0u);
        EXPECT_EQ(font.getTextWidth(bad), 0.0f);
        EXPECT_EQ(font.getLineCount(bad), 0);
        font.getTextExtent(bad, &x, &y);
        EXPECT_EQ(x + y, 0.0f);
    }
    EXPECT_TRUE(font.setTextColor(5, 0x80FF0000));
    EXPECT_EQ(font.getTextColor(5), 0x80FF0000u);
    for (const FontVertex& v : drawnVertices(font, 5)) {
        EXPECT_EQ(v.color, 0x80FF0000u);
    }
}

TEST_F(FontTest, BadInputIsRefusedOrLaidOutSafely) {
    CD3DFont2& font = makeFont("Arial", 12);
    EXPECT_EQ(font.addText(nullptr, 100.0f, 10.0f, 0, 0), -1);
    EXPECT_EQ(font.addText("", 100.0f, 10.0f, 0, 0), -1);
    CD3DFont2 noDevice("Arial", 12, 0);
    EXPECT_EQ(noDevice.addText("text", 100.0f, 10.0f, 0, 0), -1);
    EXPECT_FALSE(noDevice.drawText(0, 0, 0, 0, 0));

    // Bytes 128 to 255 are Windows-1252 characters with their own cells.
    const char high[] = "\x80\x92\xE5\xFF";
    const GdiCells gdi = gdiCells("Arial", 16);
    const int slot = font.addText(high, 1000.0f, 10.0f, 0xFFFFFFFF, 0);
    ASSERT_GE(slot, 0);
    float x = 0, y = 0;
    font.getTextExtent(slot, &x, &y);
    EXPECT_FLOAT_EQ(x, static_cast<float>(gdi.cells[0x80].cx + gdi.cells[0x92].cx + gdi.cells[0xE5].cx +
                                          gdi.cells[0xFF].cx) -
                           0.5f);

    // Control characters draw nothing; the extent is the last drawn glyph's.
    const int controls = font.addText("ab\x01\t\n", 1000.0f, 10.0f, 0xFFFFFFFF, 0);
    font.getTextExtent(controls, &x, &y);
    EXPECT_FLOAT_EQ(x, textWidth(font, "ab") - 0.5f);

    // A text of line feeds only has no glyph to measure a caret or an extent on.
    const int feeds = font.addText("\n\n", 1000.0f, 10.0f, 0xFFFFFFFF, 0);
    ASSERT_GE(feeds, 0);
    font.getTextExtent(feeds, &x, &y);
    EXPECT_EQ(x + y, 0.0f);
    EXPECT_EQ(font.caretLineDown(feeds, 1), 0);
    EXPECT_EQ(font.caretLineUp(feeds, 5), 0);

    // Odd layout widths.
    for (float width :
         {-5.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const int odd = font.addText("two words", width, 10.0f, 0xFFFFFFFF, 1);
        ASSERT_GE(odd, 0) << width;
        EXPECT_EQ(font.getLineCount(odd), 1) << width;
        font.removeText(odd);
    }

    // The longest text a slot takes, and one character more.
    const std::string longest(CD3DFont2::kMaxTextLength, 'w');
    const int big = font.addText(longest.c_str(), 300.0f, 10.0f, 0xFFFFFFFF, 0);
    ASSERT_GE(big, 0);
    EXPECT_GT(font.getLineCount(big), 1000);
    backend().clearLog();
    device->BeginScene();
    EXPECT_TRUE(font.drawText(0, 0, 0, big, 0));
    device->EndScene();
    EXPECT_EQ(backend().callsOf(D3D8NullCall::Kind::Draw).at(0)->primitiveCount,
              2 * CD3DFont2::kMaxTextLength);
    const std::string tooLong = longest + "w";
    EXPECT_EQ(font.addText(tooLong.c_str(), 300.0f, 10.0f, 0xFFFFFFFF, 0), -1);
}

// A layout can name any size: the glyphs of an absurd one are rasterised at a bounded height, so the
// atlas is made at once and every glyph lies inside it.
TEST_F(FontTest, AbsurdSizesAreDrawnAtABoundedHeight) {
    for (int size : {100000, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(size);
        CD3DFont2& font = makeFont("Arial", size);
        ASSERT_GT(font.atlasSize(), 0u);
        for (int code = 32; code < 256; ++code) {
            ASSERT_LE(font.glyph(static_cast<uint8_t>(code)).tv2, 1.0f) << code;
        }
        // Lines of glyphs 256 pixels high, whatever the size asked.
        EXPECT_GT(font.getLineHeight(), 256);
        EXPECT_LT(font.getLineHeight(), 2 * 256);
    }
}

TEST_F(FontTest, UnknownFaceFallsBackToAWorkingFont) {
    CD3DFont2& font = makeFont("No Such Face Anywhere", 12);
    EXPECT_EQ(font.atlasSize(), 256u);
    EXPECT_GT(font.getLineHeight(), 10);
    EXPECT_GT(glyphWidth(font, 'W'), 4.0f);
    const std::string longName(200, 'Q');
    CD3DFont2 named(longName.c_str(), 12, 0);
    EXPECT_EQ(std::strlen(named.getName()), 79u);
    EXPECT_EQ(named.createGlyphTexture(device), 0);
    named.recordStateBlocks();
}

TEST_F(FontTest, OrthoViewCoversTheDisplayModeAtTheOffsetAndZoom) {
    CD3DFont2& font = makeFont("Arial", 12);
    EXPECT_EQ(font.viewWidth(), 800);
    EXPECT_EQ(font.viewMatrix()._11, 1.0f);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
    font.setOrthoView(10, 20, 2);
    EXPECT_EQ(font.viewWidth(), static_cast<int>(mode.Width));
    EXPECT_EQ(font.viewHeight(), static_cast<int>(mode.Height));
    D3DXMATRIX expected;
    D3DXMatrixOrthoOffCenterLH(&expected, 20.0f, 20.0f + mode.Width, 40.0f + mode.Height, 40.0f, 0.0f, 1.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(font.viewMatrix().m[i / 4][i % 4], expected.m[i / 4][i % 4]) << i;
    }
}

} // namespace
