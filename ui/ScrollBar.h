#pragma once
// CScrollBar (window type 21, made in code only): a vertical bar in the panel line colour with a
// draggable thumb (a text button) whose length shows the visible share of the content. Shown only
// while the range is larger than the bar; it sends no events: its user reads the position.

#include "ui/TextButton.h"

#include <memory>

class CScrollBar : public CinWnd {
public:
    CScrollBar(const char* name, const FRect* rect, IDirect3DDevice8* device, CinWnd* parent,
               CUIModule* owner);
    ~CScrollBar() override;

    // The bar's quad, then the thumb shrunk by a pixel at the top and the bottom; only when needed.
    void Draw() override;
    // The bar and its thumb.
    void SetDevice(IDirect3DDevice8* device) override;
    void Show(bool show, bool fade, DWORD time) override;
    void SetFadeDelay(int milliseconds) override;
    void SetDepth(float depth) override;
    // Dragging the thumb.
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    // Only when needed: the thumb's quad, then the bar.
    void CollectVisible(WindowList* list) override;

    // Stores the range and puts the thumb back at the top, as long as the visible share of the bar
    // (never shorter than it is wide).
    void SetRange(int minimum, int maximum);
    // Clamped to the range and to where the thumb still fits the bar; the thumb moves there.
    void SetPosition(int position);
    // The position of the thumb's top (the minimum for a range of 2 or less).
    int GetPosition();
    // The range is larger than the bar's height in pixels.
    bool IsNeeded() const;
    // Needed, with the thumb at the bar's bottom (within a pixel): the last position.
    bool IsAtEnd() const;
    int GetMinimum() const { return m_iMinimum; }
    int GetMaximum() const { return m_iMaximum; }
    bool IsDragging() const { return m_bDragging; }
    CTextButton* GetThumb() const { return m_pThumb.get(); }

private:
    // Pixels of the bar per unit of position (range minus 2), at most 1; 0 for a range of 2 or less.
    float PositionScale() const;
    FRect ThumbRect() const;

    std::unique_ptr<CTextButton> m_pThumb;
    bool m_bDragging = false;
    float m_fLastY = 0.0f;
    int32_t m_iMinimum = 0;
    int32_t m_iMaximum = 0;
    int32_t m_iPosition = 0;
};
