#pragma once
// CFrame (window type 16): a titled box. Four thin lines around its rectangle in the panel line colour
// and a caption that interrupts the top line near its left end. No texture of its own; it hands left
// presses to its children and never takes a press itself.

#include "ui/InWnd.h"
#include "ui/WindowCaption.h"

class CFrame : public CinWnd {
public:
    // The int after the font size has no effect.
    CFrame(const char* name, float x, float y, float width, float height, IDirect3DDevice8* device,
           const char* fontName, int fontSize, int spare, CinWnd* parent, CUIModule* owner);
    CFrame(const char* name, const FRect* rect, IDirect3DDevice8* device, const char* fontName, int fontSize,
           int spare, CinWnd* parent, CUIModule* owner);

    // Type 16, no title, font size 7, the colour 0xFF324129.
    void Reset() override;
    void Draw() override;
    // The window's colour; the caption stays in the panel line colour.
    void SetColor(D3DCOLOR color) override;
    // Every child gets the press; the frame never takes it.
    bool OnLButtonDown(const FPoint& point) override;

    // At most 255 characters; the caption entry is made in the window's colour.
    void SetTitle(const char* text);
    void GetTitle(char* buffer, int length) const { m_Caption.GetText(buffer, length); }
    void SetFont(const char* name, int size);
    void GetFontName(char* buffer, int length) const { m_Caption.GetFontName(buffer, length); }
    int GetFontSize() const { return m_Caption.GetFontSize(); }
    const WindowCaption& GetCaption() const { return m_Caption; }

private:
    void Construct(IDirect3DDevice8* device, const char* fontName, int fontSize);

    WindowCaption m_Caption;
};
