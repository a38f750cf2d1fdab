/*
 * Draws text as textured quads taken from a glyph atlas. rasteriseAtlas renders the characters
 * with GDI, and createGlyphTexture uploads them and adopts their metrics; recordStateBlocks must
 * follow, because its blocks bind that texture. addText lays a string out through walkText into a
 * slot's vertex buffer, which drawText, the colour call and the caret calls then use by slot
 * number. Measuring goes through the same walkText, so it breaks lines where drawing does.
 * invalidateDeviceObjects drops the buffers but keeps the texts, from which restoreDeviceObjects
 * builds them again.
 */
#include "engine/D3DFont2.h"

#include "engine/Log.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/gdi/WinGdi.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kVerticesPerGlyph = 6;
// A glyph takes two of these, which matches its six vertices.
constexpr UINT kBytesPerPrimitive = 3 * sizeof(FontVertex);
// Tells walkText that the next line has not been measured yet.
constexpr size_t kNoLineEnd = static_cast<size_t>(-1);
constexpr int kInitialSlots = 20;
// The caret search starts from this distance, so a glyph edge farther away than this is not
// accepted.
constexpr float kCaretFar = 10000.0f;
constexpr int kFitAttempts = 8;
// The tallest glyphs rasterised, in pixels: a layout can name any size, and a font larger than this
// (which no atlas of the card could hold anyway) is drawn at this height instead of measuring glyphs
// of thousands of pixels.
constexpr int kMaxGlyphPixels = 256;
constexpr int kTopRight = 3;    // vertex of a glyph quad at (right, top)
constexpr int kBottomRight = 4; // the second vertex of the quad's last triangle
constexpr int kTopLeft = 1;

// The layout's integer width: a float outside the int range or NaN is clamped.
int toInt(float value) {
    // Written as a negation so that NaN, which fails every comparison, enters here too. It then
    // fails the test against 0 as well and becomes 0.
    if (!(value > static_cast<float>(INT_MIN))) {
        return value < 0.0f ? INT_MIN : 0;
    }
    // INT_MAX rounds up to 2147483648 as a float, so equality must be caught too: casting that
    // value to int would overflow.
    if (value >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

// Goes through 64 bits because the absolute value of INT_MIN does not fit an int; that one size
// becomes INT_MAX.
int absoluteSize(int size) {
    return static_cast<int>(std::min<long long>(std::llabs(static_cast<long long>(size)), INT_MAX));
}

// Places the cells of the characters 32 to 255 row by row, one pixel apart, in a square of the given
// side, and hands each character with its cell's top-left corner and size to the visitor.
template <typename Visitor> void placeCells(HDC dc, UINT side, Visitor visit) {
    LONG x = 0;
    LONG y = 0;
    for (int code = CD3DFont2::kFirstChar; code < 256; ++code) {
        const char character = static_cast<char>(code);
        SIZE cell{};
        GetTextExtentPoint32A(dc, &character, 1, &cell);
        // The gap counts as well: with a side of 256 and a cell 10 wide, x = 245 still fits and x
        // = 246 starts a new row.
        if (x + cell.cx + 1 > static_cast<LONG>(side)) {
            x = 0;
            // GDI reports the same height for every character of a font, so the current cell's
            // height also serves for the row just finished.
            y += cell.cy + 1;
        }
        visit(code, x, y, cell);
        x += cell.cx + 1;
    }
}

// Height the cells take when placed as the atlas places them.
LONG cellsHeight(HDC dc, UINT side) {
    LONG bottom = 0;
    // Rows only move down, so the value left by the last cell is the bottom.
    placeCells(dc, side, [&bottom](int, LONG, LONG y, const SIZE& cell) { bottom = y + cell.cy + 1; });
    return bottom;
}

// One pixel of the 32-bit bitmap as an A4R4G4B4 texel: white with the blue byte's top four bits as
// alpha, and 0 where the coverage is below one sixteenth.
WORD atlasTexel(uint8_t blue) {
    // Full coverage 0xFF gives 15 * 4096 + 4095 = 0xFFFF, 0x80 gives 0x8FFF, and 0x0F gives 0.
    const WORD alpha = blue >> 4;
    return alpha == 0 ? 0 : static_cast<WORD>(alpha * 4096 + 4095);
}

struct StateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Blends text over the picture by its alpha. With depth writes off and the depth test always
// passing, later text covers earlier text whatever its z.
constexpr StateValue kFontRenderStates[] = {
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_EDGEANTIALIAS, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_ZVISIBLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_ZFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_INVERT},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 1},
    {D3DRS_STENCILMASK, 1},
    {D3DRS_STENCILWRITEMASK, 1},
};

struct StageValue {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

// Colour is the white texel times the vertex colour, as the current colour at stage 0 is the
// diffuse one. Alpha is the texel's alpha times that of the texture factor, which these tables do
// not set, so the alpha inside a text colour has no effect on blending.
constexpr StageValue kFontStage0[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE},   {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}, {D3DTSS_TEXCOORDINDEX, 0},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT},   {D3DTSS_MINFILTER, D3DTEXF_POINT},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE},    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_CURRENT},   {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},   {D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
};

// Ignores success, so a device call can be wrapped directly and drawing goes on after a failure.
void logFailure(HRESULT result) {
    if (FAILED(result)) {
        logDebug("D3DFONT2%s\n", DXGetErrorString8(result));
    }
}

// Writes a row of 16-bit texels low byte first, as the texture's format lays them out.
void putTexelRow(uint8_t* out, const WORD* in, UINT count) {
    // The host's words already have the wanted byte order on a little-endian machine; elsewhere
    // 0x8FFF must go out as FF 8F.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, static_cast<size_t>(count) * sizeof(WORD));
    } else {
        for (UINT column = 0; column < count; ++column) {
            out[column * 2] = static_cast<uint8_t>(in[column]);
            out[column * 2 + 1] = static_cast<uint8_t>(in[column] >> 8);
        }
    }
}

} // namespace

// Where one laid-out line ends: the index of the character that starts the next line (a line
// feed at the line's own start ends an empty line), whether the line reached the wrap width, and
// the spacing added after each character of a wrapped, justified line.
struct CD3DFont2::LineBreak {
    size_t end = 0;
    bool wrapped = false;
    float extra = 0.0f;
};

// Stores the description only. Nothing can be added or drawn until createGlyphTexture supplies the
// device and the atlas.
CD3DFont2::CD3DFont2(const char* faceName, int size, DWORD flags) : m_iSize(size), m_dwFlags(flags) {
    // snprintf cuts a name that is too long and still terminates it.
    std::snprintf(m_szFaceName, sizeof(m_szFaceName), "%s", faceName ? faceName : "");
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_matView = identity;
}

CD3DFont2::~CD3DFont2() {
    for (FontText& slot : m_Slots) {
        if (slot.vertexBuffer) {
            slot.vertexBuffer->Release();
        }
    }
    m_Slots.clear();
    // Deleting the blocks goes through m_pDevice, so the device must still exist when the font is
    // destroyed.
    deleteStateBlocks();
    if (m_pAtlas) {
        m_pAtlas->Release();
    }
}

// ---------------------------------------------------------------------------------------------
// Atlas

HFONT CD3DFont2::makeGdiFont(HDC dc, float textScale) const {
    const int pixelsPerInch = static_cast<int>(GetDeviceCaps(dc, LOGPIXELSY) * textScale);
    // Turns points into pixels: size 12 at 96 pixels per inch gives 12 * 96 / 72 = 16, and with a
    // text scale of 0.5 it gives 8.
    int height = MulDiv(absoluteSize(m_iSize), pixelsPerInch, kPointsPerInch);
    const int unscaled = MulDiv(absoluteSize(m_iSize), GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
    // The limit is tested at scale 1, so a capped font keeps shrinking along with the text scale:
    // 256 pixels become 128 at 0.5. MulDiv returns -1 on overflow, hence the test for a negative
    // value.
    if (unscaled < 0 || unscaled > kMaxGlyphPixels) {
        logDebug("D3DFONT2 %s %d: drawn %d pixels high\n", m_szFaceName, m_iSize, kMaxGlyphPixels);
        height = std::max(1, static_cast<int>(static_cast<float>(kMaxGlyphPixels) * textScale));
    }
    // A negative height asks GDI for the height of the characters themselves, not of the cell with
    // its internal leading.
    return CreateFontA(-height, 0, 0, 0, (m_dwFlags & kFlagBold) ? FW_BOLD : FW_NORMAL,
                       (m_dwFlags & kFlagItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH, m_szFaceName);
}

// The font at the atlas's text scale, with its side grown (up to the device's limit) or the scale
// reduced until every glyph cell fits the square: a face wider than the one the sizes were chosen for
// would otherwise lose the last glyphs below the atlas.
HFONT CD3DFont2::fitGdiFont(HDC dc, UINT maxWidth, GlyphAtlas* atlas) const {
    for (int attempt = 0;; ++attempt) {
        HFONT font = makeGdiFont(dc, atlas->textScale);
        if (!font) {
            return nullptr;
        }
        // Extents are measured with the selected font, so it goes in before the cells are counted
        // and out again before it can be deleted.
        HFONT previous = SelectObject(dc, font);
        LONG needed = cellsHeight(dc, atlas->side);
        // Growing the side comes first, since it costs no sharpness. The text scale shrinks only
        // once doubling would pass the limit.
        while (needed > static_cast<LONG>(atlas->side) && atlas->side * 2 <= maxWidth) {
            atlas->side *= 2;
            needed = cellsHeight(dc, atlas->side);
        }
        SelectObject(dc, previous);
        if (needed <= static_cast<LONG>(atlas->side)) {
            return font;
        }
        // The area the cells cover goes with the square of the scale, hence the root; 0.98 leaves
        // a margin for rounding. A side of 1024 with 2048 needed gives 0.707 * 0.98, about 0.69.
        const float shrink = std::sqrt(static_cast<float>(atlas->side) / static_cast<float>(needed)) * 0.98f;
        // Gives up after the ninth font, or when the next scale would leave less than one pixel
        // per inch. The font is returned all the same, and cells below the square are cut off.
        if (attempt == kFitAttempts ||
            static_cast<int>(GetDeviceCaps(dc, LOGPIXELSY) * atlas->textScale * shrink) < 1) {
            logDebug("D3DFONT2 %s %d: the glyphs do not fit a %u atlas\n", m_szFaceName, m_iSize,
                     atlas->side);
            return font;
        }
        DeleteObject(font);
        atlas->textScale *= shrink;
    }
}

// Draws the cells into a 32-bit bitmap, notes their texture coordinates on the way and then
// reduces the pixels to 16-bit texels. The atlas's side and scale must already be settled by
// fitGdiFont.
HRESULT CD3DFont2::rasterise(HDC dc, HFONT font, GlyphAtlas* atlas) const {
    const UINT side = atlas->side;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(side);
    // A negative height makes the bitmap top-down, so its first row is the atlas's top row.
    info.bmiHeader.biHeight = -static_cast<LONG>(side);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        logDebug("D3DFONT2 %s %d: no %u x %u bitmap\n", m_szFaceName, m_iSize, side, side);
        return E_FAIL;
    }
    HBITMAP previousBitmap = SelectObject(dc, bitmap);
    HFONT previousFont = SelectObject(dc, font);
    // White on black makes the blue byte equal the glyph's coverage, which atlasTexel reads as
    // alpha.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP | TA_LEFT);

    const float size = static_cast<float>(side);
    // Uses the same placement as the fitting did, so the cells land where they were measured.
    placeCells(dc, side, [&](int code, LONG x, LONG y, const SIZE& cell) {
        const char character = static_cast<char>(code);
        ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &character, 1, nullptr);
        // These three letters get one more texel right and below, taken from the gap between
        // cells: a V 10 wide at x = 20 ends at 31 instead of 30. charWidth is derived from these
        // coordinates and grows with them.
        const LONG extra = (character == 'V' || character == 'A' || character == 'M') ? 1 : 0;
        atlas->glyphs[code - kFirstChar] = FontGlyph{
            static_cast<float>(x) / size, static_cast<float>(y) / size,
            static_cast<float>(x + cell.cx + extra) / size, static_cast<float>(y + cell.cy + extra) / size};
    });

    const auto* pixels = static_cast<const uint8_t*>(bits);
    atlas->texels.resize(static_cast<size_t>(side) * side);
    for (size_t texel = 0; texel < atlas->texels.size(); ++texel) {
        // A pixel is four bytes with blue first.
        atlas->texels[texel] = atlasTexel(pixels[texel * 4]);
    }
    // GDI does not delete a bitmap that is still selected, so the old objects go back first.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    return 0;
}

// Changes no member and uses the device only to ask for its texture limit; the result goes into
// the atlas alone.
HRESULT CD3DFont2::rasteriseAtlas(IDirect3DDevice8* device, GlyphAtlas* atlas) const {
    *atlas = GlyphAtlas{};
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    const int pointSize = absoluteSize(m_iSize);
    // Size 20 gets a side of 256, 21 to 40 get 512, and 41 upwards 1024. The sign of the size does
    // not matter.
    const UINT wanted = pointSize > 40 ? 1024 : (pointSize > 20 ? 512 : 256);
    D3DCAPS8 caps{};
    // When the limit cannot be read, the wanted side is also the largest, so fitGdiFont shrinks
    // the text instead of growing the atlas.
    UINT maxWidth = wanted;
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0) {
        maxWidth = caps.MaxTextureWidth;
    }
    atlas->side = wanted;
    if (maxWidth < wanted) {
        atlas->side = maxWidth;
        // A wanted side of 1024 on a device limited to 512 starts at scale 0.5; the layout divides
        // by this scale to get back to full size.
        atlas->textScale = static_cast<float>(maxWidth) / static_cast<float>(wanted);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_TEXT);
    HFONT font = fitGdiFont(dc, maxWidth, atlas);
    const HRESULT result = font ? rasterise(dc, font, atlas) : E_FAIL;
    DeleteObject(font);
    DeleteDC(dc);
    if (FAILED(result)) {
        *atlas = GlyphAtlas{};
    }
    return result;
}

HRESULT CD3DFont2::createGlyphTexture(IDirect3DDevice8* device) {
    GlyphAtlas atlas;
    // The result needs no check: a failure leaves the atlas without texels, which the other
    // overload refuses.
    rasteriseAtlas(device, &atlas);
    return createGlyphTexture(device, atlas);
}

HRESULT CD3DFont2::createGlyphTexture(IDirect3DDevice8* device, const GlyphAtlas& atlas) {
    // The device is kept without AddRef, so it has to outlive the font.
    m_pDevice = device;
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // The row copy below relies on a full square of texels.
    if (atlas.side == 0 || atlas.texels.size() != static_cast<size_t>(atlas.side) * atlas.side) {
        return E_FAIL;
    }
    IDirect3DTexture8* texture = nullptr;
    // A managed texture survives a device reset, which is why invalidateDeviceObjects leaves the
    // atlas alone.
    HRESULT result =
        device->CreateTexture(atlas.side, atlas.side, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(result)) {
        result = texture->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK);
    }
    if (FAILED(result)) {
        logFailure(result);
        if (texture) {
            texture->Release();
        }
        return result;
    }
    for (UINT row = 0; row < atlas.side; ++row) {
        // Rows are placed by the driver's pitch, which may be wider than two bytes per texel.
        auto* out = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch;
        const WORD* in = atlas.texels.data() + static_cast<size_t>(row) * atlas.side;
        putTexelRow(out, in, atlas.side);
    }
    texture->UnlockRect(0);
    // The old atlas goes only once the new one is filled, so a failed upload leaves the previous
    // glyphs in use. Texture, width, scale and glyph table then change together, since the layout
    // combines them.
    if (m_pAtlas) {
        m_pAtlas->Release();
    }
    m_pAtlas = texture;
    m_uAtlasWidth = atlas.side;
    m_uAtlasHeight = atlas.side;
    m_fTextScale = atlas.textScale;
    m_Glyphs = atlas.glyphs;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// State blocks

void CD3DFont2::deleteStateBlocks() {
    if (!m_pDevice) {
        return;
    }
    for (DWORD* block : {&m_dwSavedStateBlock, &m_dwDrawStateBlock}) {
        if (*block) {
            m_pDevice->DeleteStateBlock(*block);
            *block = 0;
        }
    }
}

// Records the same calls into both blocks. The draw block keeps the font's values, while the saved
// block serves as the list of states that CaptureStateBlock reads before each draw. A state added
// to one must therefore be added to both, or drawing would leave it changed.
HRESULT CD3DFont2::recordStateBlocks() {
    if (!m_pDevice) {
        return 0;
    }
    deleteStateBlocks();
    for (DWORD* block : {&m_dwSavedStateBlock, &m_dwDrawStateBlock}) {
        if (FAILED(m_pDevice->BeginStateBlock())) {
            logDebug("Failed to create state block in file %s at line %d !\n", "D3DFont2.cpp", __LINE__);
            continue;
        }
        // From here to EndStateBlock the device records these calls instead of applying them.
        m_pDevice->SetTexture(0, m_pAtlas);
        m_pDevice->LightEnable(0, TRUE);
        for (const StateValue& state : kFontRenderStates) {
            m_pDevice->SetRenderState(state.state, state.value);
        }
        for (const StageValue& stage : kFontStage0) {
            m_pDevice->SetTextureStageState(0, stage.type, stage.value);
        }
        // Ends the texture cascade after stage 0, so a second texture left by other drawing does
        // not mix in.
        m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        if (FAILED(m_pDevice->EndStateBlock(block))) {
            *block = 0;
            logDebug("Failed to create state block in file %s at line %d !\n", "D3DFont2.cpp", __LINE__);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Layout

float CD3DFont2::charWidth(uint8_t code) const {
    if (code < kFirstChar) {
        return 0.0f;
    }
    const FontGlyph& g = glyph(code);
    // Fraction times atlas width gives texels, and the division undoes the text scale: 8 texels at
    // scale 0.5 are 16 units wide.
    return (g.tu2 - g.tu1) * static_cast<float>(m_uAtlasWidth) / m_fTextScale;
}

float CD3DFont2::charHeight(uint8_t code) const {
    if (code < kFirstChar) {
        return 0.0f;
    }
    const FontGlyph& g = glyph(code);
    // The width stands in for the height because the atlas is square.
    return (g.tv2 - g.tv1) * static_cast<float>(m_uAtlasWidth) / m_fTextScale;
}

// The space's cell height at drawing size: the glyphs of a font rasterised at a reduced scale are
// drawn enlarged, and so are its lines.
float CD3DFont2::lineHeight() const {
    return charHeight(' ');
}

// Takes characters until their widths reach the wrap width, then goes back to the last space. With
// characters 10 wide and a wrap width of 45, "ab cd" reaches 50 at the d and goes back to the
// space at index 2. Two characters totalling 20 remain, and extra is (45 - 20) / 2 = 12.5.
void CD3DFont2::measureLine(const uint8_t* text, size_t length, size_t start, float wrapWidth, DWORD flags,
                            LineBreak* line) const {
    float sum = 0.0f;
    int taken = 0;
    size_t next = start;
    while (next < length && text[next] != '\n' && sum < wrapWidth) {
        sum += charWidth(text[next]);
        ++next;
        ++taken;
    }
    line->wrapped = sum >= wrapWidth;
    if (!line->wrapped) {
        line->end = next;
        return;
    }
    if (taken == 0) {
        // No width to wrap in: the line runs to the next line feed.
        line->wrapped = false;
        const void* feed = std::memchr(text + start, '\n', length - start);
        line->end = feed ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - text) : length;
        return;
    }
    size_t back = next;
    // next may equal length, so the index is checked before the text is read.
    while (back > start && !(back < length && text[back] == ' ')) {
        --back;
        sum -= charWidth(text[back]);
        --taken;
    }
    // Without a space after the line's start the word is split behind the character that reached
    // the width. That also guarantees at least one character per wrapped line.
    line->end = back > start ? back : next;
    line->extra = taken < 1 ? 0.0f : (wrapWidth - sum) / static_cast<float>(taken);
    // Unjustified text keeps the space as the last glyph of this line; otherwise newLine skips it
    // and it gets no glyph, which changes the counts the caret calls use.
    if (flags == 0) {
        line->extra = 0.0f;
        if (line->end < length && text[line->end] == ' ') {
            ++line->end;
        }
    }
}

// Walks the text as the layout places it: onLine(y, line) for every line measured (false stops the
// walk), onGlyph(code, x, y) for every character drawn. Returns false when stopped; *endX and *endY
// receive where the last line ends and its top.
template <typename OnLine, typename OnGlyph>
bool CD3DFont2::walkText(const uint8_t* text, size_t length, float wrapWidth, DWORD flags, bool spread,
                         OnLine onLine, OnGlyph onGlyph, float* endX, float* endY) const {
    const float height = lineHeight();
    float x = 0.0f;
    float y = 0.0f;
    float extra = 0.0f;
    size_t current = 0;
    size_t lineEnd = kNoLineEnd;
    auto newLine = [&] {
        x = 0.0f;
        y += height;
        // Passes over spaces and line feeds alike, so in "a\n\nb" the b lands on the second row.
        // This also moves past a line feed that ended an empty line; without it the walk would
        // stay there forever.
        while (current < length && (text[current] == ' ' || text[current] == '\n')) {
            ++current;
        }
        lineEnd = kNoLineEnd;
    };
    while (current < length) {
        if (lineEnd == kNoLineEnd) {
            LineBreak line;
            measureLine(text, length, current, wrapWidth, flags, &line);
            if (!onLine(y, line)) {
                return false;
            }
            if (line.wrapped) {
                // Pure measuring passes spread as false and gets the natural widths.
                extra = spread ? line.extra : 0.0f;
            }
            lineEnd = line.end;
            if (lineEnd == current) {
                newLine();
                continue;
            }
        }
        const uint8_t code = text[current];
        // Control characters take neither a glyph nor any width.
        if (code >= kFirstChar) {
            onGlyph(code, x, y);
            x += charWidth(code) + extra;
        }
        ++current;
        if (current == lineEnd) {
            // No new row starts at the end of the text, so endY stays the top of the last line.
            if (current < length) {
                newLine();
            }
            lineEnd = kNoLineEnd;
        }
    }
    *endX = x;
    *endY = y;
    return true;
}

// Expects the slot's text and primitive count to be set. The slot receives its buffer and
// measurements only after the copy succeeded, so a failed build leaves it without a buffer.
HRESULT CD3DFont2::buildText(FontText& slot, DWORD flags, int wrapWidth, D3DCOLOR color) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    HRESULT result = m_pDevice->CreateVertexBuffer(static_cast<UINT>(slot.primitives) * kBytesPerPrimitive, 0,
                                                   0, D3DPOOL_MANAGED, &buffer);
    if (FAILED(result)) {
        logFailure(result);
        return result;
    }
    const size_t length = slot.text.size();
    // Sized for every character and zeroed. Characters that draw nothing leave zeros at the end:
    // "a\nb" has 18 vertices, of which the last 6 form triangles without area.
    std::vector<FontVertex> vertices(length * kVerticesPerGlyph);
    int glyphs = 0;
    const float scale = static_cast<float>(m_uAtlasWidth) / m_fTextScale;
    auto onGlyph = [&](uint8_t code, float x, float y) {
        const FontGlyph& g = glyph(code);
        // Direct3D 8 puts pixel centres at whole coordinates, so half a pixel is taken off to line
        // texels up with pixels.
        const float left = x - 0.5f;
        const float right = x + (g.tu2 - g.tu1) * scale - 0.5f;
        const float top = y - 0.5f;
        const float bottom = y + (g.tv2 - g.tv1) * scale - 0.5f;
        FontVertex* quad = &vertices[static_cast<size_t>(glyphs) * kVerticesPerGlyph];
        // Two triangles: left-bottom, left-top, right-bottom, then right-top, right-bottom,
        // left-top. The caret and extent methods pick corners by these positions, so the order
        // must stay in step with kTopLeft, kTopRight and kBottomRight.
        quad[0] = {left, bottom, 0.0f, color, g.tu1, g.tv2};
        quad[1] = {left, top, 0.0f, color, g.tu1, g.tv1};
        quad[2] = {right, bottom, 0.0f, color, g.tu2, g.tv2};
        quad[3] = {right, top, 0.0f, color, g.tu2, g.tv1};
        quad[4] = {right, bottom, 0.0f, color, g.tu2, g.tv2};
        quad[5] = {left, top, 0.0f, color, g.tu1, g.tv1};
        ++glyphs;
    };
    float endX = 0.0f;
    float endY = 0.0f;
    walkText(
        reinterpret_cast<const uint8_t*>(slot.text.data()), length, static_cast<float>(wrapWidth), flags,
        true, [](float, const LineBreak&) { return true; }, onGlyph, &endX, &endY);

    BYTE* data = nullptr;
    result = buffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        logFailure(result);
        buffer->Release();
        return result;
    }
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(FontVertex));
    buffer->Unlock();

    const float height = lineHeight();
    slot.vertexBuffer = buffer;
    slot.glyphs = glyphs;
    slot.width = endX;
    // endY is the last line's top, so one more line height completes the block.
    slot.height = height + endY;
    slot.lines = height > 0.0f ? toInt(slot.height / height) : 0;
    return D3D_OK;
}

// Gives the top of the last line, not the full height: 0 for one line, and 32 for three lines of
// 16.
float CD3DFont2::measureText(const char* text, int wrapWidth, DWORD flags) const {
    if (!text) {
        return 0.0f;
    }
    float endX = 0.0f;
    float endY = 0.0f;
    walkText(
        reinterpret_cast<const uint8_t*>(text), std::strlen(text), static_cast<float>(wrapWidth), flags,
        false, [](float, const LineBreak&) { return true; }, [](uint8_t, float, float) {}, &endX, &endY);
    return endY;
}

// Returns a pointer into the caller's text, to the last character of line number lineLimit, if
// that line wraps; otherwise null. The fourth argument is ignored.
const char* CD3DFont2::fitText(const char* text, float width, float, int lineLimit, DWORD flags) const {
    const float height = lineHeight();
    if (!text || height <= 0.0f) {
        return nullptr;
    }
    const char* last = nullptr;
    auto onLine = [&](float y, const LineBreak& line) {
        if (line.wrapped && y / height == static_cast<float>(lineLimit) - 1.0f) {
            last = text + line.end - 1;
            return false;
        }
        return true;
    };
    float endX = 0.0f;
    float endY = 0.0f;
    walkText(
        reinterpret_cast<const uint8_t*>(text), std::strlen(text), width, flags, false, onLine,
        [](uint8_t, float, float) {}, &endX, &endY);
    return last;
}

// ---------------------------------------------------------------------------------------------
// Text slots

bool CD3DFont2::validSlot(int slot) const {
    // The buffer is part of the test, so slots emptied by invalidateDeviceObjects are not valid
    // until they are restored.
    return slot >= 0 && slot < static_cast<int>(m_Slots.size()) && m_Slots[slot].vertexBuffer;
}

int CD3DFont2::addText(const char* text, float layoutWidth, float layoutHeight, D3DCOLOR color, DWORD flags) {
    if (!m_pDevice || !text || !*text) {
        return -1;
    }
    const size_t length = std::strlen(text);
    if (length > kMaxTextLength) {
        logDebug("D3DFONT2 text of %zu characters refused\n", length);
        return -1;
    }
    // A slot whose buffer went with the device keeps its text for the restore: it is not free.
    auto isFree = [](const FontText& slot) { return !slot.vertexBuffer && slot.text.empty(); };
    auto found = std::find_if(m_Slots.begin(), m_Slots.end(), isFree);
    size_t index = static_cast<size_t>(found - m_Slots.begin());
    if (found == m_Slots.end()) {
        index = m_Slots.size();
        // Grows from 20 to 40, 80 and so on. Slot numbers stay good, but references into the list
        // do not, so the slot is taken afterwards.
        m_Slots.resize(m_Slots.empty() ? kInitialSlots : m_Slots.size() * 2);
    }
    FontText& slot = m_Slots[index];
    slot = FontText{};
    // Two triangles per character, counting those that draw nothing, to match the vertices
    // buildText writes.
    slot.primitives = static_cast<int>(length * 2);
    slot.text.assign(text, length);
    slot.layoutWidth = layoutWidth;
    slot.layoutHeight = layoutHeight;
    slot.color = color;
    slot.flags = flags;
    if (FAILED(buildText(slot, flags, toInt(layoutWidth), color))) {
        // Clearing the text as well makes the slot free again; with its text it would be held for
        // the restore.
        slot = FontText{};
    }
    return static_cast<int>(index);
}

// The number becomes free, and a later addText may hand it out for another text.
bool CD3DFont2::removeText(int slot) {
    if (!validSlot(slot)) {
        return false;
    }
    m_Slots[slot].vertexBuffer->Release();
    m_Slots[slot] = FontText{};
    return true;
}

bool CD3DFont2::drawText(float x, float y, float z, int slot, DWORD drawFlags) {
    if (!m_pDevice || !validSlot(slot)) {
        return false;
    }
    const FontText& text = m_Slots[slot];
    if (text.primitives == 0) {
        return true;
    }
    // The current states must be captured before the font's are applied, as they are put back
    // after the draw.
    logFailure(m_pDevice->CaptureStateBlock(m_dwSavedStateBlock));
    logFailure(m_pDevice->ApplyStateBlock(m_dwDrawStateBlock));
    m_pDevice->SetVertexShader(kFontVertexFvf);
    m_pDevice->SetStreamSource(0, text.vertexBuffer, sizeof(FontVertex));
    // Follows the draw block, which sets point filtering. Both filters belong to the saved block,
    // so the final apply undoes this too.
    if (drawFlags & kDrawLinear) {
        m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    D3DMATRIX world{};
    m_pDevice->GetTransform(D3DTS_WORLD, &world);
    D3DMATRIX moved = world;
    // Adding to the fourth row moves the text after the caller's world transform, so the offset is
    // neither rotated nor scaled by it.
    moved._41 += x;
    moved._42 += y;
    moved._43 += z;
    m_pDevice->SetTransform(D3DTS_WORLD, &moved);
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(text.primitives));
    // The world matrix is not in the state blocks and is put back by hand.
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    logFailure(m_pDevice->ApplyStateBlock(m_dwSavedStateBlock));
    return true;
}

bool CD3DFont2::setTextColor(int slot, D3DCOLOR color) {
    if (!validSlot(slot)) {
        return false;
    }
    FontText& text = m_Slots[slot];
    BYTE* data = nullptr;
    const HRESULT result = text.vertexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        logFailure(result);
        return false;
    }
    // Three vertices per primitive cover the zeroed tail too. Positions and texture coordinates
    // stay as they are, so no new layout is needed.
    const size_t vertices = static_cast<size_t>(text.primitives) * 3;
    for (size_t i = 0; i < vertices; ++i) {
        std::memcpy(data + i * sizeof(FontVertex) + offsetof(FontVertex, color), &color, sizeof(color));
    }
    text.vertexBuffer->Unlock();
    // Kept for restoreDeviceObjects, which rebuilds the text in this colour.
    text.color = color;
    return true;
}

D3DCOLOR CD3DFont2::getTextColor(int slot) const {
    return validSlot(slot) ? m_Slots[slot].color : 0;
}

// Returns the width given to addText, not the width the glyphs take up; getTextExtent reads the
// latter.
float CD3DFont2::getTextWidth(int slot) const {
    return validSlot(slot) ? m_Slots[slot].layoutWidth : 0.0f;
}

float CD3DFont2::getTextHeight(int slot) const {
    return validSlot(slot) ? m_Slots[slot].layoutHeight : 0.0f;
}

int CD3DFont2::getLineCount(int slot) const {
    const float height = lineHeight();
    if (!validSlot(slot) || height <= 0.0f) {
        return 0;
    }
    // A block 48 high with lines of 16 gives 3.
    return toInt(m_Slots[slot].height / height);
}

int CD3DFont2::getLineHeight() const {
    return toInt(lineHeight());
}

bool CD3DFont2::readVertices(const FontText& slot, std::vector<FontVertex>* vertices) const {
    BYTE* data = nullptr;
    const HRESULT result = slot.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY);
    if (FAILED(result)) {
        logFailure(result);
        return false;
    }
    // Copies the drawn glyphs only and leaves out the zeroed tail, so the last six vertices belong
    // to the last visible glyph.
    vertices->resize(static_cast<size_t>(slot.glyphs) * kVerticesPerGlyph);
    if (!vertices->empty()) {
        std::memcpy(vertices->data(), data, vertices->size() * sizeof(FontVertex));
    }
    slot.vertexBuffer->Unlock();
    return true;
}

// The count is in drawn glyphs, so line feeds are not counted, and one past the end means the last
// glyph. The result is that glyph's top-right corner: count 3 reads vertex (3 - 1) * 6 + 3 = 15.
// It stays 0, 0 when there is nothing to read.
void CD3DFont2::getCharPosition(int slot, int count, float* x, float* y) const {
    *x = 0.0f;
    *y = 0.0f;
    std::vector<FontVertex> vertices;
    if (count <= 0 || !validSlot(slot) || !readVertices(m_Slots[slot], &vertices) || vertices.empty()) {
        return;
    }
    const int glyph = std::min(count, m_Slots[slot].glyphs);
    const FontVertex& corner = vertices[static_cast<size_t>(glyph - 1) * kVerticesPerGlyph + kTopRight];
    *x = corner.x;
    *y = corner.y;
}

void CD3DFont2::getTextExtent(int slot, float* x, float* y) const {
    *x = 0.0f;
    *y = 0.0f;
    std::vector<FontVertex> vertices;
    if (!validSlot(slot) || !readVertices(m_Slots[slot], &vertices) || vertices.empty()) {
        return;
    }
    // With three glyphs this is vertex 18 - 6 + 4 = 16, the bottom-right corner of the last one.
    const FontVertex& corner = vertices[vertices.size() - kVerticesPerGlyph + kBottomRight];
    *x = corner.x;
    *y = corner.y;
}

// The glyph (counted from 1) on the target row whose right edge lies nearest the caret's x, walking
// in order and stopping at the first candidate farther than the best; notFound when none is there.
int CD3DFont2::caretWalk(const std::vector<FontVertex>& vertices, float caretX, float targetRow,
                         int notFound) const {
    float best = kCaretFar;
    int result = notFound;
    const size_t glyphs = vertices.size() / kVerticesPerGlyph;
    for (size_t m = 1; m <= glyphs; ++m) {
        const FontVertex* quad = &vertices[(m - 1) * kVerticesPerGlyph];
        if (quad[kTopLeft].y != targetRow) {
            continue;
        }
        const float distance = std::fabs(caretX - quad[kTopRight].x);
        // Along a row the distance falls and then rises, so the first increase ends the search.
        // With right edges at 10, 20 and 30 and the caret at 22, the distances 12, 2 and 8 select
        // the second glyph.
        if (distance > best) {
            break;
        }
        best = distance;
        result = static_cast<int>(m);
    }
    return result;
}

int CD3DFont2::caretLineDown(int slot, int caret) const {
    if (!validSlot(slot)) {
        return caret;
    }
    // A caret counts the glyphs before it, so the glyph count is its largest value.
    caret = std::min(caret, m_Slots[slot].glyphs);
    std::vector<FontVertex> vertices;
    if (caret < 0 || !readVertices(m_Slots[slot], &vertices) || vertices.empty()) {
        return caret;
    }
    // Caret 0 stands before the first glyph, at its top-left corner.
    const FontVertex& point = caret == 0
                                  ? vertices[kTopLeft]
                                  : vertices[static_cast<size_t>(caret - 1) * kVerticesPerGlyph + kTopRight];
    // Without a row below, the caret stays where it is.
    return caretWalk(vertices, point.x, point.y + lineHeight(), caret);
}

int CD3DFont2::caretLineUp(int slot, int caret) const {
    if (!validSlot(slot)) {
        return caret;
    }
    caret = std::min(caret, m_Slots[slot].glyphs);
    std::vector<FontVertex> vertices;
    if (caret <= 0 || !readVertices(m_Slots[slot], &vertices) || vertices.empty()) {
        return caret;
    }
    const FontVertex& point = vertices[static_cast<size_t>(caret - 1) * kVerticesPerGlyph + kTopRight];
    // The first row's top is -0.5 after the half-pixel shift, so this means there is no row above.
    if (point.y <= 0.0f) {
        return caret;
    }
    // When no glyph on the row above qualifies, the caret goes to the start of the text.
    return caretWalk(vertices, point.x, point.y - lineHeight(), 0);
}

// ---------------------------------------------------------------------------------------------
// View and device loss

int CD3DFont2::getLogicalHeight() const {
    HDC dc = CreateCompatibleDC(nullptr);
    const int pixelsPerInch = static_cast<int>(GetDeviceCaps(dc, LOGPIXELSY) * m_fTextScale);
    DeleteDC(dc);
    // Negative like the height makeGdiFont passes to GDI: size 12 at 96 pixels per inch and scale
    // 1 gives -16.
    return -MulDiv(m_iSize, pixelsPerInch, kPointsPerInch);
}

void CD3DFont2::setScreenSize() {
    D3DDISPLAYMODE mode{};
    // Without a device or a readable mode the previous size stays.
    if (m_pDevice && SUCCEEDED(m_pDevice->GetDisplayMode(&mode))) {
        m_iViewWidth = static_cast<int>(mode.Width);
        m_iViewHeight = static_cast<int>(mode.Height);
    }
}

// The zoom multiplies the offsets but not the size: zoom 2 and offset 10 on an 800-wide screen
// span x from 20 to 820. The matrix is only stored; drawText does not set it.
void CD3DFont2::setOrthoView(int offsetX, int offsetY, int zoom) {
    m_iViewOffsetX = offsetX;
    m_iViewOffsetY = offsetY;
    m_iViewZoom = zoom;
    setScreenSize();
    const float left = static_cast<float>(zoom) * static_cast<float>(offsetX);
    const float top = static_cast<float>(zoom) * static_cast<float>(offsetY);
    D3DXMATRIX view;
    // Bottom is passed as the larger value, so y grows downwards as the layout expects.
    D3DXMatrixOrthoOffCenterLH(&view, left, left + static_cast<float>(m_iViewWidth),
                               top + static_cast<float>(m_iViewHeight), top, 0.0f, 1.0f);
    m_matView = view;
}

void CD3DFont2::invalidateDeviceObjects() {
    for (FontText& slot : m_Slots) {
        if (slot.vertexBuffer) {
            slot.vertexBuffer->Release();
            // A null buffer next to a kept text marks the slot for rebuilding.
            slot.vertexBuffer = nullptr;
        }
    }
}

void CD3DFont2::restoreDeviceObjects() {
    if (!m_pDevice) {
        return;
    }
    for (FontText& slot : m_Slots) {
        if (!slot.vertexBuffer && !slot.text.empty()) {
            // Lays the text out again from its stored arguments. If this fails, the slot keeps its
            // text and the next restore tries again.
            buildText(slot, slot.flags, toInt(slot.layoutWidth), slot.color);
        }
    }
    // State blocks do not survive a Direct3D 8 reset, so they are recorded anew.
    recordStateBlocks();
}
