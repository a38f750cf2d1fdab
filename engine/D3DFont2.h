#pragma once
// A Direct3D bitmap font: the characters 32 to 255 of one face and size rasterised through GDI into
// one square A4R4G4B4 texture (the glyph atlas). Texts are laid out once (word wrap within a width,
// optional justification) into their own vertex buffer of textured quads, kept in numbered text
// slots, and drawn later with one call inside the font's own state blocks. Text is Windows-1252.
//
// A slot index is valid when it lies inside the slot array and the slot has a vertex buffer.
// Vertices are in pixels relative to the text's origin, y downwards, drawn in the caller's
// projection with the world matrix moved to the text's place. Main thread only.

#include "platform/d3d8/d3d8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One vertex of a text quad: FVF 0x142 (position, diffuse, one texture coordinate pair).
struct FontVertex {
    float x, y, z;
    D3DCOLOR color;
    float tu, tv;
};
static_assert(sizeof(FontVertex) == 24);

constexpr DWORD kFontVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A glyph's rectangle in atlas coordinates, 0 to 1.
struct FontGlyph {
    float tu1, tv1, tu2, tv2;
};

// The characters 32 to 255 of one face and size rasterised: the square's side (0 when no atlas
// could be made), the scale the glyphs were drawn at, each glyph's rectangle and the A4R4G4B4 texels
// row by row.
struct GlyphAtlas {
    UINT side = 0;
    float textScale = 1.0f;
    std::array<FontGlyph, 224> glyphs{};
    std::vector<WORD> texels;
};

// One laid-out text.
struct FontText {
    int lines = 0;
    int primitives = 0; // two triangles per character of the text
    std::string text;   // the slot's own copy; empty for a free slot
    float width = 0.0f; // x where the last line ends
    float height = 0.0f;
    float layoutWidth = 0.0f;
    float layoutHeight = 0.0f;
    D3DCOLOR color = 0;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    DWORD flags = 0; // non-zero justifies wrapped lines
    int glyphs = 0;  // quads written from the start of the buffer (characters 32 to 255)
};

class CD3DFont2 {
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kGlyphCount = 224;
    static_assert(std::tuple_size_v<decltype(GlyphAtlas::glyphs)> == kGlyphCount);
    static constexpr int kNameSize = 80;
    // Longest text a slot takes: the vertex buffer holds 144 bytes per character.
    static constexpr size_t kMaxTextLength = 65536;
    static constexpr DWORD kFlagBold = 1;
    static constexpr DWORD kFlagItalic = 2;
    // drawText: linear filtering instead of point sampling.
    static constexpr DWORD kDrawLinear = 4;

    CD3DFont2(const char* faceName, int size, DWORD flags);
    ~CD3DFont2();
    CD3DFont2(const CD3DFont2&) = delete;
    CD3DFont2& operator=(const CD3DFont2&) = delete;

    // Rasterises the atlas for the device; E_FAIL when GDI gives no font, or the texture's result.
    HRESULT createGlyphTexture(IDirect3DDevice8* device);
    // The same from an atlas rasterised before for this face and size (rasteriseAtlas); E_FAIL for
    // an atlas that could not be made.
    HRESULT createGlyphTexture(IDirect3DDevice8* device, const GlyphAtlas& atlas);
    // Rasterises this face and size for the device into an atlas in memory; E_FAIL (the atlas left
    // empty) when GDI gives no font or bitmap, D3DERR_INVALIDCALL without a device.
    HRESULT rasteriseAtlas(IDirect3DDevice8* device, GlyphAtlas* atlas) const;
    // Records the saved and the draw state block (deleting the ones recorded before); 0.
    HRESULT recordStateBlocks();

    // Lays the text out into a slot; the slot index, or -1 without a device or for a null, empty or
    // over-long text. When Direct3D fails the index names a slot that every operation refuses.
    int addText(const char* text, float layoutWidth, float layoutHeight, D3DCOLOR color, DWORD flags);
    bool removeText(int slot);
    bool drawText(float x, float y, float z, int slot, DWORD drawFlags);
    bool setTextColor(int slot, D3DCOLOR color);
    D3DCOLOR getTextColor(int slot) const;
    float getTextWidth(int slot) const;
    float getTextHeight(int slot) const;
    int getLineCount(int slot) const;
    int getLineHeight() const;
    // Top-right corner of glyph n (the caret after n glyphs); (0, 0) for n <= 0 or an invalid slot.
    void getCharPosition(int slot, int count, float* x, float* y) const;
    // Bottom-right corner of the last drawn glyph; (0, 0) for an invalid slot.
    void getTextExtent(int slot, float* x, float* y) const;
    int caretLineUp(int slot, int caret) const;
    int caretLineDown(int slot, int caret) const;

    // The top of the text's last line: the line breaks times the line height.
    float measureText(const char* text, int wrapWidth, DWORD flags) const;
    // The last character on line lineLimit when that line is wrapped, or null when the text ends
    // first.
    const char* fitText(const char* text, float width, float unused, int lineLimit, DWORD flags) const;

    int getSize() const { return m_iSize; }
    const char* getName() const { return m_szFaceName; }
    int getLogicalHeight() const;

    // The display mode's size as the view size.
    void setScreenSize();
    // The view offset and zoom with the display mode's size, and an orthographic view matrix over it.
    void setOrthoView(int offsetX, int offsetY, int zoom);

    // Device loss: the text vertex buffers go; restoring rebuilds them from each slot's text and
    // records the state blocks again.
    void invalidateDeviceObjects();
    void restoreDeviceObjects();

    // For tests and the cache.
    UINT atlasSize() const { return m_uAtlasWidth; }
    float textScale() const { return m_fTextScale; }
    const FontGlyph& glyph(uint8_t code) const { return m_Glyphs[code - kFirstChar]; }
    IDirect3DTexture8* atlas() const { return m_pAtlas; }
    DWORD savedStateBlock() const { return m_dwSavedStateBlock; }
    DWORD drawStateBlock() const { return m_dwDrawStateBlock; }
    int slotCount() const { return static_cast<int>(m_Slots.size()); }
    const D3DMATRIX& viewMatrix() const { return m_matView; }
    int viewWidth() const { return m_iViewWidth; }
    int viewHeight() const { return m_iViewHeight; }

private:
    struct LineBreak;
    template <typename OnLine, typename OnGlyph>
    bool walkText(const uint8_t* text, size_t length, float wrapWidth, DWORD flags, bool spread,
                  OnLine onLine, OnGlyph onGlyph, float* endX, float* endY) const;
    void measureLine(const uint8_t* text, size_t length, size_t start, float wrapWidth, DWORD flags,
                     LineBreak* line) const;
    float charWidth(uint8_t code) const;
    float charHeight(uint8_t code) const;
    float lineHeight() const;
    HRESULT buildText(FontText& slot, DWORD flags, int wrapWidth, D3DCOLOR color);
    bool validSlot(int slot) const;
    bool readVertices(const FontText& slot, std::vector<FontVertex>* vertices) const;
    int caretWalk(const std::vector<FontVertex>& vertices, float caretX, float targetRow, int notFound) const;
    void deleteStateBlocks();
    HFONT makeGdiFont(HDC dc, float textScale) const;
    HFONT fitGdiFont(HDC dc, UINT maxWidth, GlyphAtlas* atlas) const;
    HRESULT rasterise(HDC dc, HFONT font, GlyphAtlas* atlas) const;

    int m_iViewWidth = 800;
    int m_iViewHeight = 600;
    int m_iViewOffsetX = 0;
    int m_iViewOffsetY = 0;
    int m_iViewZoom = 1;
    D3DMATRIX m_matView{};
    char m_szFaceName[kNameSize] = {};
    int m_iSize;
    DWORD m_dwFlags;
    IDirect3DDevice8* m_pDevice = nullptr;
    IDirect3DTexture8* m_pAtlas = nullptr;
    UINT m_uAtlasWidth = 0;
    UINT m_uAtlasHeight = 0;
    float m_fTextScale = 1.0f;
    std::array<FontGlyph, kGlyphCount> m_Glyphs{};
    DWORD m_dwSavedStateBlock = 0;
    DWORD m_dwDrawStateBlock = 0;
    std::vector<FontText> m_Slots;
};
