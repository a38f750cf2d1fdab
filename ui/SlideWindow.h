#pragma once
// CSlideWindow (window type 12): a panel that slides between its first position (where the layout
// puts it) and a second position given in the layout. Screens start a slide with the window action
// TRANSIT and ask whether it moves or rests at its first position; nested slide windows open and close
// in order through the recursive show and hide actions.

#include "ui/InWnd.h"

class CSlideWindow : public CinWnd {
public:
    CSlideWindow(const char* name, float x, float y, float width, float height, CinWnd* parent,
                 CUIModule* owner);

    // Type 12; from, to and the first position at the rect's place; transition time 300, slides of
    // 200 ms, shown, nothing pending.
    void Reset() override;
    // False while moving or away from the first position.
    bool OnMouseMove(const FPoint& point) override;
    // Runs the pending hide or show and the slide step; only a shown window is collected, and not one
    // that rests under its parent (RestsUnderParent).
    void CollectVisible(WindowList* list) override;
    // Starts a slide, or reverses the one that runs.
    void Transit() override;
    void RecursiveShow() override;
    void RecursiveHide() override;
    // The hide of RecursiveHide without the children.
    virtual void RequestHide();
    virtual void SetShown(bool shown);
    virtual bool IsShown() const;

    void SetSecondPositionX(int x) { m_fToX = static_cast<float>(x); }
    void SetSecondPositionY(int y) { m_fToY = static_cast<float>(y); }
    int GetTargetX() const { return static_cast<int>(m_fToX); }
    int GetTargetY() const { return static_cast<int>(m_fToY); }
    // A slide lasts the time x 20 ms.
    void SetTransitionTime(float time);
    float GetTransitionTime() const { return m_fTransitionTime; }
    int GetDuration() const { return m_iDuration; }
    bool IsMoving() const { return m_bMoving; }
    bool IsInFirstPosition() const;
    float GetFirstX() const { return m_fFirstX; }
    float GetFirstY() const { return m_fFirstY; }
    // The window and both rest positions move by the shift (a slide keeps running between them).
    void ShiftPositions(float shiftX, float shiftY);
    // Only the second rest position moves by the shift, and the window with it when it rests there.
    void ShiftSecondPosition(float shiftX, float shiftY);
    // The first and second positions change places (the next slide starts from the new first one);
    // the window itself does not move.
    void ExchangePositions();
    bool IsCascading() const { return m_bCascade; }

private:
    void SetShowPending(bool pending) { m_bSlideFlags[0] = pending; }
    void SetHidePending(bool pending) { m_bSlideFlags[1] = pending; }
    bool AnyChildHidePending() const;
    void SlideStep();
    void Arrive();
    void MoveTo(float x, float y);
    // A slide starts or resumes: the window moves from now on, keeping the size it has now.
    void BeginMoving();
    // A step of the slide: the window at (x, y) with the size it had when the slide began, so that
    // the many moves of a slide do not let its size drift by the rounding of each.
    void SlideTo(float x, float y);
    // Shows or hides (at once) the slide-window children and, when there is one, the window; used when
    // a slide leaves or reaches the second position.
    void ShowWithSlideChildren(bool show);
    bool ParentIsSlideWindow() const { return m_pParent && m_pParent->GetType() == kWndSlide; }
    // A slide window inside another lies under it at its first position: resting there it is neither
    // drawn nor offered input, whatever showed it (its parent's slide shows its slide-window children,
    // the screens show their roots with every child).
    bool RestsUnderParent() const { return ParentIsSlideWindow() && !m_bMoving && IsInFirstPosition(); }

    float m_fFromX;
    float m_fFromY;
    float m_fToX;
    float m_fToY;
    float m_fFirstX;
    float m_fFirstY;
    float m_fTransitionTime;
    int32_t m_iDuration;
    float m_fDirection;
    DWORD m_dwSlideStart;
    float m_fSlideWidth;
    float m_fSlideHeight;
    bool m_bMoving;
    bool m_bCascade;
    bool m_bShown;
};
