#pragma once
// The caption of a frame or a text button: a text of at most 255 characters, kept as one cached text
// entry of a font from the font cache (face name of at most 127 characters and a size).

#include "engine/D3DFont2.h"

class WindowCaption {
public:
    static constexpr int kTextSize = 256;
    static constexpr int kFontNameSize = 128;

    WindowCaption() = default;
    ~WindowCaption();
    WindowCaption(const WindowCaption&) = delete;
    WindowCaption& operator=(const WindowCaption&) = delete;

    // The caption becomes a new entry in the colour (none for an empty caption); a caption set while
    // no font is held fetches the font first.
    void SetText(const char* text, D3DCOLOR color);
    // Copies at most length characters and a terminator: the buffer holds length + 1 bytes.
    void GetText(char* buffer, int length) const;
    // Gives the held font back (its entry goes with it), fetches the font of that face and size, and
    // adds the caption again in the colour.
    void SetFont(const char* name, int size, D3DCOLOR color);
    void GetFontName(char* buffer, int length) const;
    int GetFontSize() const { return m_iFontSize; }
    // Recolours the entry (with a font).
    void SetColor(D3DCOLOR color);

    const char* Text() const { return m_szText; }
    CD3DFont2* Font() const { return m_pFont; }
    int Entry() const { return m_iEntry; }
    // The entry's pixel size; 0, 0 without a font or entry.
    void Extent(float* width, float* height) const;
    // The font's line height; 0 without a font.
    int LineHeight() const;
    // Draws the entry at (x, y) and depth z (with a font).
    void Draw(float x, float y, float z) const;

private:
    void RemoveEntry();
    void AddEntry(D3DCOLOR color);

    char m_szText[kTextSize] = {};
    char m_szFontName[kFontNameSize] = {};
    int m_iFontSize = 7;
    CD3DFont2* m_pFont = nullptr;
    int m_iEntry = -1;
};
