#pragma once
// CTextButton (window type 17): the button of most dialogs and option pages. A flat rectangle in the
// panel colours with a centred caption, or a flat triangle pointing left or right; no texture, so it
// changes with the panel colour scheme. Modes: 0 push button, 1 toggle, 2 inactive.

#include "ui/Button.h"
#include "ui/WindowCaption.h"

class CTextButton : public CButton {
public:
    static constexpr int kInactive = 2;

    // The int after the font size has no effect.
    CTextButton(const char* name, float x, float y, float width, float height, IDirect3DDevice8* device,
                const char* fontName, int fontSize, int spare, CinWnd* parent, CUIModule* owner);
    CTextButton(const char* name, const FRect* rect, IDirect3DDevice8* device, const char* fontName,
                int fontSize, int spare, CinWnd* parent, CUIModule* owner);

    // Type 17, captioned rectangle, no caption, font size 7, the colour 0xFF121B12, state 0, push button.
    void Reset() override;
    void Draw() override;
    // The window's colour, and the caption entry's.
    void SetColor(D3DCOLOR color) override;
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;

    // At most 255 characters; the caption entry is made in the window's colour.
    void SetText(const char* text);
    void GetText(char* buffer, int length) const { m_Caption.GetText(buffer, length); }
    void SetFont(const char* name, int size);
    void GetFontName(char* buffer, int length) const { m_Caption.GetFontName(buffer, length); }
    int GetFontSize() const { return m_Caption.GetFontSize(); }
    // Arrow style: a triangle instead of the captioned rectangle, pointing right or left.
    void SetStyleFlags(bool arrow, bool pointsRight);
    // Two background colours that are only stored: drawing uses the panel colour scheme.
    void SetNormalBackgroundColor(D3DCOLOR color) { m_dwNormalBackground = color; }
    D3DCOLOR GetNormalBackgroundColor() const { return m_dwNormalBackground; }
    void SetPressedBackgroundColor(D3DCOLOR color) { m_dwPressedBackground = color; }
    D3DCOLOR GetPressedBackgroundColor() const { return m_dwPressedBackground; }
    const WindowCaption& GetCaption() const { return m_Caption; }

private:
    void Construct(IDirect3DDevice8* device, const char* fontName, int fontSize);
    void DrawArrow(const FRect& r);

    WindowCaption m_Caption;
    D3DCOLOR m_dwNormalBackground;
    D3DCOLOR m_dwPressedBackground;
    bool m_bPointsRight;
    bool m_bArrow;
};
