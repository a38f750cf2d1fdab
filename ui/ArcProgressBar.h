#pragma once
// CArcProgressBar (window type 7): a circular gauge. A value between a start and an end value is shown
// as a pie-shaped part of the window's texture, swept from a start angle towards an end angle; the rest
// of the sweep is black. Angles are degrees counter-clockwise from the screen's positive x axis (y grows
// downwards, so the point at angle a lies at centre.x + r cos a, centre.y - r sin a). The tooltip shows
// while the pointer is over the gauge's wedge.

#include "ui/InWnd.h"

class CArcProgressBar : public CinWnd {
public:
    CArcProgressBar(const char* name, float x, float y, float width, float height, CinWnd* parent,
                    CUIModule* owner);

    // Type 7; statistic -1 not shown, angles 200 to 70, values 0 to 100, position 30, attached colour
    // yellow, no attached window.
    void Reset() override;
    // The base outline, the lines from the centre to the position's, the end and the start angle, and
    // the arc from the start to the end angle.
    void DrawOutline() override;
    // The black background fan over the whole sweep, then the textured fan up to the position's angle.
    void Draw() override;
    // Inside the window and its wedge: the computer screen shows the tooltip (true).
    bool OnMouseMove(const FPoint& point) override;

    // Where the ray from the rectangle's centre at the angle leaves the rectangle.
    virtual void EdgePoint(float angle, const FRect& rect, float* x, float* y) const;
    // The texture coordinates of a point given relative to the window.
    virtual void TexCoordAt(float x, float y, float* u, float* v) const;
    // The side a ray at the angle leaves through: 0 right, 1 top, 2 left, 3 bottom.
    virtual int Side(float angle) const;

    void setStartAngle(int degrees) { m_iStartAngle = degrees; }
    void setEndAngle(int degrees) { m_iEndAngle = degrees; }
    void setStart(int value) { m_iStart = value; }
    void setEnd(int value) { m_iEnd = value; }
    // Stores the smaller of the position and the end value given.
    void setPosition(int position, int end);
    int getStartAngle() const { return m_iStartAngle; }
    int getEndAngle() const { return m_iEndAngle; }
    int getStart() const { return m_iStart; }
    int getEnd() const { return m_iEnd; }
    int getPosition() const { return m_iPosition; }
    void setStatsBinding(bool show, int id);
    bool getShowStats() const { return m_bShowStats; }
    int getStatsId() const { return m_iStatsId; }
    void SetAttachedColor(D3DCOLOR color) { m_dwAttachedColor = color; }
    void SetAttachedWindow(CinWnd* window) { m_pAttachedWindow = window; }
    // A new position or end value is stored; then the attached window takes the attached colour and is
    // drawn.
    void SetValue(int position, int end);
    // The wedge of the tooltip starts at the window's top-left corner instead of its centre (the
    // computer screen's health gauge).
    void SetWedgeFromTopLeft(bool fromTopLeft) { m_bWedgeFromTopLeft = fromTopLeft; }
    // The angle the value pass ends at; the start angle when the value range is empty.
    float ValueAngle() const;

private:
    // One fan of single triangles from the centre, from the start angle to the target angle.
    void DrawFan(const FRect& screen, float target, D3DCOLOR diffuse, IDirect3DTexture8* texture);
    IDirect3DTexture8* ValueTexture() const;
    bool InWedge(const FPoint& point) const;

    int32_t m_iStatsId;
    bool m_bShowStats;
    int32_t m_iStartAngle;
    int32_t m_iEndAngle;
    int32_t m_iStart;
    int32_t m_iEnd;
    int32_t m_iPosition;
    D3DCOLOR m_dwAttachedColor;
    CinWnd* m_pAttachedWindow;
    bool m_bWedgeFromTopLeft = false;
};
