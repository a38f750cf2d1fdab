#pragma once
// CProgressBar (window type 4): an integer position between a start and an end value, shown as a bar
// filled from one of its four edges. As a slider the player drags the position with the left mouse
// button; the owner module hears of every change and of the release.

#include "ui/InWnd.h"

class CProgressBar : public CinWnd {
public:
    // Orientations: the edge the fill grows from.
    static constexpr int kFromLeft = 0;
    static constexpr int kFromRight = 1;
    static constexpr int kFromBottom = 2;
    static constexpr int kFromTop = 3;

    CProgressBar(const char* name, float x, float y, float width, float height, CinWnd* parent,
                 CUIModule* owner);

    // Type 4, range 0..100, position 0, from the left, arrow shown, not a slider.
    void Reset() override;
    // Draw mode 0: the outline, the marker line at the fill and its arrow.
    void DrawOutline() override;
    // The fill from the orientation's edge, its picture uncovered rather than stretched; without a
    // texture a one-pixel frame and the fill in the panel line colour.
    void Draw() override;
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    // Sends Update to the owner after a drag; never takes the release.
    bool OnLButtonUp(const FPoint& point) override;
    // The fill length (truncated) and the pixel fraction of the current orientation.
    virtual void Recompute();

    // An end below the start is ignored; the position is kept inside the range.
    void SetRange(int start, int end);
    void SetStart(int start);
    void SetEnd(int end);
    void SetPosition(int position);
    int GetPosition() const { return m_iPosition; }
    int GetStart() const { return m_iStart; }
    int GetEnd() const { return m_iEnd; }
    // 0 to 3; other values are ignored.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_iOrientation; }
    void SetSlider(bool slider) { m_bSlider = slider; }
    bool IsSlider() const { return m_bSlider; }
    void SetShowArrow(int show) { m_iShowArrow = show; }
    int GetShowArrow() const { return m_iShowArrow; }
    int GetFillLength() const { return m_iFillLength; }
    float GetPixelFraction() const { return m_fPixelFraction; }
    bool IsDragging() const { return m_bDragging; }

private:
    bool AlongWidth() const { return m_iOrientation == kFromLeft || m_iOrientation == kFromRight; }
    // The width for orientations 0 and 1, the height for 2 and 3.
    float FullLength() const;
    // The filled part of the screen rectangle.
    FRect FillRect(const FRect& screen) const;
    // The state's texture rectangle cut to the pixel fraction on the filling side.
    FRect FillTexCoords(const FRect& coords) const;
    void DrawMarker(const FRect& screen);

    bool m_bDragging;
    int32_t m_iStart;
    int32_t m_iEnd;
    int32_t m_iPosition;
    float m_fPixelFraction;
    int32_t m_iFillLength;
    int32_t m_iOrientation;
    bool m_bSlider;
    int32_t m_iShowArrow;
};
