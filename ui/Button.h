#pragma once
// CButton (window types 1 and 2): the textured button of the layouts. Its three texture states show
// normal, pressed (or on) and a third look; it tells its owner module of an accepted press and of a
// completed click, shows its tooltip while the pointer rests on it, and only the collision colour of
// its collision picture counts as the button. A push button or a toggle button.

#include "ui/InWnd.h"

class CButton : public CinWnd {
public:
    static constexpr int kPushButton = 0;
    static constexpr int kToggleButton = 1;

    CButton(const char* name, float x, float y, float width, float height, CinWnd* parent, CUIModule* owner);
    CButton(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner);

    // Type 1, push button, enabled, not pressed.
    void Reset() override;
    // The current state's picture one pixel higher; nothing when the state has no picture.
    void Draw() override;
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;
    bool OnRButtonUp(const FPoint& point) override;
    // 0 push button, 1 toggle button (the text button adds 2, inactive).
    virtual void SetMode(int mode);
    virtual int GetMode() const;

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // The current press began on the button.
    bool IsPressed() const { return m_bPressed; }

protected:
    // The toggle's next state: 0, 1, then 2 when a state-2 picture exists, then 0.
    int NextToggleState() const;

    bool m_bEnabled;
    bool m_bPressed;
    int32_t m_iMode;
};
