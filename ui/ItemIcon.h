#pragma once
// CItemIcon (window type 5, made in code only): the small picture that stands for an item, a skill, an
// offer or an attack. Besides its picture it carries a title and a description for tooltips and
// information windows, an opaque value for its owner, a count drawn in its lower right corner and a
// mark with a selection frame drawn around it. Its quad is tinted with the panel colour. List views
// and screens draw their icons themselves: an icon is never in its parent's child list.

#include "ui/InWnd.h"

#include <cstdint>

class CStaticText;

class CItemIcon : public CinWnd {
public:
    static constexpr int kTextSize = 2048;
    static constexpr int kCountTextSize = 256;
    static constexpr D3DCOLOR kDefaultHighlightColor = 0xFF7CA070;

    // The parent is kept, but the icon does not join its child list.
    CItemIcon(const char* name, float x, float y, float width, float height, CinWnd* parent,
              CUIModule* owner);
    CItemIcon(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner);
    // Deletes only a count text window the icon made itself (CreateCountText).
    ~CItemIcon() override;

    // Type 5, the defaults, fading (the first render ends the fade at full alpha), fade colour
    // 0xFF000000.
    void Reset() override;
    // The quad in the panel colour, the selection frame around a marked icon, the count text; a lower
    // fixed alpha shades the quad and the count.
    void Draw() override;
    // As the base, with the fixed alpha mixed in; the outline mode does not apply.
    void Render() override;
    // Clamped to 0..1; the fade colour becomes the alpha alone (no colour bits).
    void SetAlpha(float alpha) override;
    // Inside: the tooltip to the computer screen, true.
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    // A press inside completed inside: OnPress to the owner.
    bool OnLButtonUp(const FPoint& point) override;
    // Inside: OnItemActivate to the owner.
    bool OnLButtonDblClk(const FPoint& point) override;
    // Taken silently: an icon does not flash.
    void Flash() override {}

    // The alpha of a time span: (now - start) / (end - start), clamped to 0..1; an empty span is over.
    void SetAlphaByProgress(uint32_t now, uint32_t start, uint32_t end);
    // At most 2047 characters.
    void SetTitle(const char* text);
    const char* GetTitle() const { return m_szTitle; }
    void SetDescription(const char* text);
    const char* GetDescription() const { return m_szDescription; }
    void SetData(intptr_t data) { m_Data = data; }
    intptr_t GetData() const { return m_Data; }
    // At most 255 characters.
    void SetCountText(const char* text);
    const char* GetCountText() const { return m_szCountText; }
    // A label "icontext" for the count, the icon its parent (not in the icon's child list).
    void CreateCountText(const char* fontName, int size);
    // A count label shared between icons; the icon does not own it.
    void SetCountTextWindow(CStaticText* text);
    CStaticText* GetCountTextWindow() const { return m_pCountTextWindow; }
    // Not owned.
    void SetSelectionFrame(CinWnd* frame) { m_pSelectionFrame = frame; }
    CinWnd* GetSelectionFrame() const { return m_pSelectionFrame; }
    void SetMarked(bool marked) { m_bMarked = marked; }
    bool IsMarked() const { return m_bMarked; }
    void SetHighlightColor(D3DCOLOR color) { m_dwHighlightColor = color; }
    D3DCOLOR GetHighlightColor() const { return m_dwHighlightColor; }
    // Shades the icon: only the colour's alpha byte counts.
    void SetFixedAlpha(bool on, D3DCOLOR color);
    bool IsFixedAlphaOn() const { return m_bDrawFixedAlpha; }
    D3DCOLOR GetFixedAlpha() const { return m_dwFixedAlphaColor; }
    void SetTag(int32_t tag) { m_iTag = tag; }
    int32_t GetTag() const { return m_iTag; }
    void SetItemIndex(int32_t index) { m_iItemIndex = index; }
    int32_t GetItemIndex() const { return m_iItemIndex; }

private:
    // The colour with the fixed alpha when that is on and lower than the colour's alpha.
    D3DCOLOR WithFixedAlpha(D3DCOLOR color) const;
    void DrawSelectionFrame();
    void DrawCount();

    bool m_bDrawFixedAlpha = false;
    D3DCOLOR m_dwFixedAlphaColor = 0xFF000000;
    int32_t m_iTag = 0;
    D3DCOLOR m_dwHighlightColor = kDefaultHighlightColor;
    intptr_t m_Data = -1;
    char m_szDescription[kTextSize] = {};
    char m_szTitle[kTextSize] = {};
    bool m_bMarked = false;
    char m_szCountText[kCountTextSize] = {};
    CStaticText* m_pCountTextWindow = nullptr;
    CinWnd* m_pSelectionFrame = nullptr;
    int32_t m_iItemIndex = 0;
    // The count text window was made by CreateCountText.
    bool m_bOwnsCountText = false;
};
