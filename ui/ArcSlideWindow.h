#pragma once
// CArcSlideWindow (window type 13): a panel that swings in and out by turning about a point. The window
// action TRANSIT turns it from one angle to another with an eased motion (or turns a running turn
// back); its children show only while it rests at a non-zero angle. Away from angle 0 it is drawn,
// with its children, through a rotation of the world transform.

#include "platform/d3dx/D3DXMath.h"
#include "ui/InWnd.h"

class CArcSlideWindow : public CinWnd {
public:
    static constexpr float kSlideTime = 10.0f;

    CArcSlideWindow(const char* name, float x, float y, float width, float height, CinWnd* parent,
                    CUIModule* owner);

    // Type 13; both angles and the current one 0, the rotation point at the rect's left and top, a
    // turn of 10 frame units, at rest, forwards.
    void Reset() override;
    // The outline in the current rotation.
    void DrawOutline() override;
    // Advances a running turn, then draws like a plain window at rest at angle 0, else rotated.
    void Draw() override;
    // Starts a turn, or turns a running one back; the children hide at once.
    void Transit() override;

    // In the window's own coordinates (added to its rect position).
    virtual void SetRotationPoint(float x, float y);
    virtual void GetRotationPoint(float* x, float* y) const;
    // Angle 1 and the current angle.
    virtual void SetAngle1(float degrees);
    virtual float GetAngle1() const;
    virtual void SetSlideTime(float time);
    virtual float GetSlideTime() const;
    // Angle 1 and angle 2 change places; the current angle becomes the new angle 1.
    virtual void SwapAngles();

    float GetAngle2() const { return m_fAngle2; }
    float GetCurrentAngle() const { return m_fCurrentAngle; }
    bool IsMoving() const { return m_fMoving != 0.0f; }
    bool JustArrived() const { return m_bJustArrived; }
    // The world transform of the rotated draw.
    void RotatedWorld(D3DXMATRIX* world) const;

private:
    void ShowChildren(bool show);
    void Advance();
    void EndTurn();
    void DrawRotated();
    void DrawOwnQuad();

    float m_fAngle1;
    float m_fAngle2;
    float m_fRotationX;
    float m_fRotationY;
    float m_fCurrentAngle;
    float m_fSlideTime;
    float m_fElapsed;
    float m_fMoving;
    float m_fDirection;
    bool m_bJustArrived;
};
