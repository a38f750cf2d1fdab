/*
 * Draws a circular gauge as fans of triangles that run from the window's centre to its edge. Draw
 * lays a black fan over the whole sweep and then a textured one up to ValueAngle, which maps the
 * position linearly onto the two angles. Both go through DrawFan, which splits the sweep at the
 * corner angles and asks EdgePoint for positions and TexCoordAt for matching texture coordinates.
 * The outline and the pointer test do not follow the window's edge but use a circle with half the
 * shorter side as its radius.
 */
#include "ui/ArcProgressBar.h"

#include "engine/Vector3.h"
#include "ui/TextureTiles.h"
#include "ui/UI.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr D3DCOLOR kBackgroundDiffuse = 0xFF000000;
constexpr D3DCOLOR kValueDiffuse = 0xFFFFFFFF;
constexpr D3DCOLOR kOutlineColour = 0xFFFFFFFF;
constexpr D3DCOLOR kDefaultAttachedColour = 0xFFFFFF00;
constexpr int kOutlineStep = 10;
// A fan never sweeps more than one full turn: a longer one only overdraws itself.
constexpr double kFullTurn = 360.0;
constexpr float kTileSize = 256.0f;

// The next corner angle (45 + 90k) strictly beyond the angle in the walking direction.
double nextCorner(double angle, double direction) {
    // Floor plus one and ceiling minus one step past a corner the angle already stands on, so the
    // walk in DrawFan always moves on. Downwards from 200, steps is 1.72 and the corner is 135;
    // from 135 exactly, steps is 1 and the corner is 45.
    const double steps = (angle - 45.0) / 90.0;
    const double k = direction > 0 ? std::floor(steps) + 1.0 : std::ceil(steps) - 1.0;
    return 45.0 + 90.0 * k;
}

// Keeps the direction and cuts only the length: from 0, a target of 500 becomes 360.
double limitSweep(double start, double target) {
    return std::clamp(target, start - kFullTurn, start + kFullTurn);
}

} // namespace

CArcProgressBar::CArcProgressBar(const char* name, float x, float y, float width, float height,
                                 CinWnd* parent, CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    CArcProgressBar::Reset();
}

// The constructor relies on this for the first values of the fields without an initialiser. The
// choice of wedge corner is not touched, so it survives a reset.
void CArcProgressBar::Reset() {
    m_iType = kWndArcProgressBar;
    m_iStatsId = -1;
    m_bShowStats = false;
    m_iStartAngle = 200;
    m_iEndAngle = 70;
    m_iStart = 0;
    m_iEnd = 100;
    m_iPosition = 30;
    m_dwAttachedColor = kDefaultAttachedColour;
    m_pAttachedWindow = nullptr;
}

// The cap is the end value passed in, not the stored one, and m_iEnd stays as it is. SetValue
// stores the new end itself before it calls this.
void CArcProgressBar::setPosition(int position, int end) {
    m_iPosition = std::min(position, end);
}

void CArcProgressBar::setStatsBinding(bool show, int id) {
    m_bShowStats = show;
    m_iStatsId = id;
}

// The attached window is coloured and drawn on each call, even when the value has not changed, so
// a call belongs where drawing is allowed. The pointer is only borrowed: the window must stay
// alive for as long as it is attached.
void CArcProgressBar::SetValue(int position, int end) {
    if (position != m_iPosition || end != m_iEnd) {
        m_iEnd = end;
        setPosition(position, end);
    }
    if (m_pAttachedWindow) {
        m_pAttachedWindow->SetColor(m_dwAttachedColor);
        m_pAttachedWindow->Draw();
    }
}

// Expects an angle that is not negative, which EdgePoint ensures. 70 gives 1 (top) and 200 gives 1
// + 1 = 2 (left); from 315 on, the sum reaches 4 and the remainder brings it back to 0 (right). An
// angle exactly on a corner belongs to the side that follows it.
int CArcProgressBar::Side(float angle) const {
    if (angle < 45.0f) {
        return 0;
    }
    return (1 + static_cast<int>((static_cast<double>(angle) - 45.0) / 90.0)) % 4;
}

void CArcProgressBar::EdgePoint(float angle, const FRect& rect, float* x, float* y) const {
    double a = angle;
    if (a < 0.0) {
        // Raised by whole turns until it is not negative.
        a += kFullTurn * std::ceil(-a / kFullTurn);
    }
    const double cx = (rect.left + rect.right) * 0.5;
    const double cy = (rect.top + rect.bottom) * 0.5;
    const double halfWidth = rect.Width() * 0.5;
    const double halfHeight = rect.Height() * 0.5;
    const double radians = a * kDegrees;
    // On the right and left the x is fixed and the tangent gives y; on the top and bottom the y is
    // fixed and dividing by the tangent gives x. This split keeps the tangent away from its poles
    // at 90 and 270, and the divisor away from zero at 0 and 180.
    switch (Side(static_cast<float>(a))) {
    case 0:
        *x = rect.right;
        *y = static_cast<float>(cy - std::tan(radians) * halfWidth);
        break;
    case 1:
        *x = static_cast<float>(cx + halfHeight / std::tan(radians));
        *y = rect.top;
        break;
    case 2:
        *x = rect.left;
        *y = static_cast<float>(cy + std::tan(radians) * halfWidth);
        break;
    default:
        *x = static_cast<float>(cx - halfHeight / std::tan(radians));
        *y = rect.bottom;
        break;
    }
}

void CArcProgressBar::TexCoordAt(float x, float y, float* u, float* v) const {
    const float width = m_Rect.Width();
    const float height = m_Rect.Height();
    // A window without width or height yields 0 here instead of a division by zero.
    const float fx = width != 0.0f ? x / width : 0.0f;
    const float fy = height != 0.0f ? y / height : 0.0f;
    if (!StateValid(m_iTextureState)) {
        *u = fx;
        *v = fy;
        return;
    }
    // A tiled state keeps its rectangle in pixels, so the result is divided by the tile size. With
    // pixels 0 to 128, the middle of the window gives 64 / 256 = 0.25.
    if (CurrentStateTiled()) {
        const FRect& pixels = m_PixelTexCoords[m_iTextureState];
        *u = (pixels.left + fx * pixels.Width()) / kTileSize;
        *v = (pixels.top + fy * pixels.Height()) / kTileSize;
        return;
    }
    const FRect& coords = m_TexCoords[m_iTextureState];
    *u = coords.left + fx * coords.Width();
    *v = coords.top + fy * coords.Height();
}

float CArcProgressBar::ValueAngle() const {
    // The differences are taken in 64 bits, since two int values far apart could overflow 32. With
    // the values from Reset the fraction is 0.3 and the angle 200 - 130 * 0.3 = 161.
    const int64_t range = static_cast<int64_t>(m_iEnd) - m_iStart;
    if (range == 0) {
        return static_cast<float>(m_iStartAngle);
    }
    const double fraction = static_cast<double>(static_cast<int64_t>(m_iPosition) - m_iStart) / range;
    return static_cast<float>(m_iStartAngle + (static_cast<double>(m_iEndAngle) - m_iStartAngle) * fraction);
}

IDirect3DTexture8* CArcProgressBar::ValueTexture() const {
    if (!StateValid(m_iTextureState)) {
        return nullptr;
    }
    if (CurrentStateTiled()) {
        // Only the first tile is used, because a fan is drawn with a single texture.
        const std::vector<IDirect3DTexture8*>& tiles = m_TileTextures[m_iTextureState];
        return tiles.empty() ? nullptr : tiles.front();
    }
    return m_pTextures[m_iTextureState];
}

// With the values from Reset, the background runs 200, 135, 70 and so takes two triangles, while
// the value fan reaches 161 before any corner and takes one. The texture is set once for the whole
// fan; null leaves the plain diffuse colour.
void CArcProgressBar::DrawFan(const FRect& screen, float target, D3DCOLOR diffuse,
                              IDirect3DTexture8* texture) {
    double angle = m_iStartAngle;
    const double end = limitSweep(angle, target);
    if (angle == end) {
        return;
    }
    const double direction = end > angle ? 1.0 : -1.0;
    const float cx = (screen.left + screen.right) * 0.5f;
    const float cy = (screen.top + screen.bottom) * 0.5f;
    UIVertex triangle[3];
    triangle[0] = UIVertex{cx, cy, m_fDepth, diffuse, 0.0f, 0.0f};
    TexCoordAt(cx - screen.left, cy - screen.top, &triangle[0].u, &triangle[0].v);
    UIVertex previous{0.0f, 0.0f, m_fDepth, diffuse, 0.0f, 0.0f};
    EdgePoint(static_cast<float>(angle), screen, &previous.x, &previous.y);
    TexCoordAt(previous.x - screen.left, previous.y - screen.top, &previous.u, &previous.v);
    m_pDevice->SetTexture(0, texture);
    while (angle != end) {
        double next = nextCorner(angle, direction);
        // Multiplying by the direction lets one test serve both ways round. The last step takes
        // over end itself, so the exact comparison in the loop condition is sure to be met.
        if ((next - end) * direction >= 0.0) {
            next = end;
        }
        UIVertex edge{0.0f, 0.0f, m_fDepth, diffuse, 0.0f, 0.0f};
        EdgePoint(static_cast<float>(next), screen, &edge.x, &edge.y);
        TexCoordAt(edge.x - screen.left, edge.y - screen.top, &edge.u, &edge.v);
        triangle[1] = previous;
        triangle[2] = edge;
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(UIVertex));
        // The next triangle starts from this very vertex, which leaves no gap between neighbours.
        previous = edge;
        angle = next;
    }
}

void CArcProgressBar::Draw() {
    if (CurrentStateTiled()) {
        buildTextureTiles(m_HomeRect, m_PixelTexCoords[m_iTextureState], m_fTextureWidth[m_iTextureState],
                          m_fTextureHeight[m_iTextureState], m_TileRects, m_TileTexRects, m_TileIndexes);
    }
    FRect screen;
    GetScreenRect(screen);
    SetPointOrLinearFilter();
    BeginUntextured(D3DFILL_SOLID);
    DrawFan(screen, static_cast<float>(m_iEndAngle), kBackgroundDiffuse, nullptr);
    // The value fan must come after the black one, since it covers part of the same area. With an
    // empty range it is left out and the whole sweep stays black.
    if (m_iEnd != m_iStart) {
        DrawFan(screen, ValueAngle(), kValueDiffuse, ValueTexture());
    }
    RunDrawCallback();
}

void CArcProgressBar::DrawOutline() {
    CinWnd::DrawOutline();
    if (!m_bVisible || !m_pDevice) {
        return;
    }
    FRect screen;
    GetScreenRect(screen);
    const float cx = (screen.left + screen.right) * 0.5f;
    const float cy = (screen.top + screen.bottom) * 0.5f;
    const double radius = std::min(screen.Width(), screen.Height()) * 0.5;
    auto pointAt = [&](double degrees, float* x, float* y) {
        *x = static_cast<float>(cx + radius * std::cos(degrees * kDegrees));
        *y = static_cast<float>(cy - radius * std::sin(degrees * kDegrees));
    };
    BeginUntextured(D3DFILL_SOLID);
    for (const double angle : {static_cast<double>(ValueAngle()), static_cast<double>(m_iEndAngle),
                               static_cast<double>(m_iStartAngle)}) {
        float x = 0.0f;
        float y = 0.0f;
        pointAt(angle, &x, &y);
        DrawLine(cx, cy, x, y, kOutlineColour);
    }
    const double start = m_iStartAngle;
    const double end = limitSweep(start, m_iEndAngle);
    const double step = end >= start ? kOutlineStep : -kOutlineStep;
    float x0 = 0.0f;
    float y0 = 0.0f;
    pointAt(start, &x0, &y0);
    // Multiplying by the signed step makes the same test work in both directions. The last piece
    // is shortened to end on the end angle: from 200 to 75 the points run down to 80 and then go
    // to 75.
    for (double angle = start; (end - angle) * step > 0.0;) {
        angle = (end - (angle + step)) * step > 0.0 ? angle + step : end;
        float x1 = 0.0f;
        float y1 = 0.0f;
        pointAt(angle, &x1, &y1);
        DrawLine(x0, y0, x1, y1, kOutlineColour);
        x0 = x1;
        y0 = y1;
    }
}

// Tests a triangle, not a sector: the far side is the straight chord between the end and start
// points, so the area between chord and arc does not count. Setting the wedge to the top-left
// corner moves only the first vertex.
bool CArcProgressBar::InWedge(const FPoint& point) const {
    FRect screen;
    GetScreenRect(screen);
    const float cx = (screen.left + screen.right) * 0.5f;
    const float cy = (screen.top + screen.bottom) * 0.5f;
    const double radius = std::min(screen.Width(), screen.Height()) * 0.5;
    const D3DXVECTOR3 first =
        m_bWedgeFromTopLeft ? D3DXVECTOR3(screen.left, screen.top, 0.0f) : D3DXVECTOR3(cx, cy, 0.0f);
    const double end = m_iEndAngle * kDegrees;
    const double start = m_iStartAngle * kDegrees;
    const D3DXVECTOR3 atEnd(static_cast<float>(cx + radius * std::cos(end)),
                            static_cast<float>(cy - radius * std::sin(end)), 0.0f);
    const D3DXVECTOR3 atStart(static_cast<float>(cx + radius * std::cos(start)),
                              static_cast<float>(cy - radius * std::sin(start)), 0.0f);
    return isPointInTriangle(D3DXVECTOR3(point.x, point.y, 0.0f), first, atEnd, atStart);
}

bool CArcProgressBar::OnMouseMove(const FPoint& point) {
    if (!HitTest(point) || !InWedge(point)) {
        return false;
    }
    ShowTooltip();
    return true;
}
