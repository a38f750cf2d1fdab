#pragma once
// CStaticText (window type 6): a label. It draws one text with a font of the font cache, wrapped at the
// window's width, in one colour, and nothing else; the text entry is made again when the window's size
// changes. Its colour follows the panel text colour whenever window colours are set through CinWnd.

#include "engine/D3DFont2.h"
#include "ui/InWnd.h"

#include <string>

class CStaticText : public CinWnd {
public:
    // The int after the font size is not used by the label.
    CStaticText(const char* name, float x, float y, float width, float height, IDirect3DDevice8* device,
                const char* fontName, int fontSize, int unused, CinWnd* parent, CUIModule* owner);
    CStaticText(const char* name, const FRect* rect, IDirect3DDevice8* device, const char* fontName,
                int fontSize, int unused, CinWnd* parent, CUIModule* owner);
    ~CStaticText() override;

    // Type 6, no font, no text, no entry.
    void Reset() override;
    void Draw() override;
    // Whatever colour is asked for, the label takes the panel text colour.
    void SetColor(D3DCOLOR color) override;
    // A press inside is reported to the owner module.
    bool OnLButtonDown(const FPoint& point) override;
    // Gives the entry and the font back and takes the font of that face and size.
    virtual void SetFont(const char* name, int size);

    // Keeps a copy of the text and lays it out anew, wrapped at the window's size, in the colour
    // (which becomes the window's colour). Null removes the text.
    void SetText(const char* text, D3DCOLOR color);
    // The label's own colour, unlike CinWnd::SetColor: recolours the entry when it differs.
    void SetTextColor(D3DCOLOR color);
    // The text, or null.
    const char* GetText() const { return m_bHasText ? m_Text.c_str() : nullptr; }
    const char* GetFontName() const;
    int GetFontSize() const;
    int GetFontHeight() const;
    // Where the text ends, one line height lower; 0, 0 without font or text.
    void GetTextExtent(float* width, float* height) const;
    // The longest beginning of the text that the window's width holds on one line, without blanks at
    // its end: the text itself when it fits (or without a font).
    std::string FirstLine(const char* text) const;
    int GetEntry() const { return m_iEntry; }

private:
    void Construct(IDirect3DDevice8* device, const char* fontName, int fontSize);
    void RemoveEntry();
    void MakeEntry();
    // The entry holds this text in this colour at the window's size: making it again would give the same.
    bool EntryHolds(const char* text, D3DCOLOR color) const;
    void ReleaseFont();

    CD3DFont2* m_pFont;
    std::string m_Text;
    bool m_bHasText;
    int m_iEntry;
};
