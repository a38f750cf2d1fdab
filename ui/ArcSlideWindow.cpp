/*
 * Turns a panel about a point between two angles and draws it through the world transform. Transit
 * starts or reverses a turn, and Draw moves it on by one frame through Advance, so a window that
 * is not drawn does not turn. Angle 1 is the angle of rest: a completed turn swaps the two angles,
 * and the next Transit therefore leads back. EndTurn settles whether the children are shown, and
 * DrawRotated changes the window's rect and parent for the length of the draw and then restores
 * them.
 */
#include "ui/ArcSlideWindow.h"

#include "engine/FrameTimer.h"
#include "engine/Log.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDegreeRadians = static_cast<float>(kPi / 180.0);

} // namespace

CArcSlideWindow::CArcSlideWindow(const char* name, float x, float y, float width, float height,
                                 CinWnd* parent, CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    CArcSlideWindow::Reset();
}

void CArcSlideWindow::Reset() {
    m_iType = kWndArcSlide;
    m_fAngle1 = 0.0f;
    m_fAngle2 = 0.0f;
    m_fRotationX = m_Rect.left;
    m_fRotationY = m_Rect.top;
    m_fCurrentAngle = 0.0f;
    m_fSlideTime = kSlideTime;
    m_fElapsed = 0.0f;
    m_fMoving = 0.0f;
    m_fDirection = 1.0f;
    m_bJustArrived = false;
}

void CArcSlideWindow::SetRotationPoint(float x, float y) {
    m_fRotationX = x;
    m_fRotationY = y;
}

void CArcSlideWindow::GetRotationPoint(float* x, float* y) const {
    *x = m_fRotationX;
    *y = m_fRotationY;
}

// Also moves the window there at once, without a turn.
void CArcSlideWindow::SetAngle1(float degrees) {
    m_fAngle1 = degrees;
    m_fCurrentAngle = degrees;
}

float CArcSlideWindow::GetAngle1() const {
    return m_fAngle1;
}

void CArcSlideWindow::SetSlideTime(float time) {
    m_fSlideTime = time;
}

float CArcSlideWindow::GetSlideTime() const {
    return m_fSlideTime;
}

// This is also the way to fill angle 2, which has no setter: after a reset, SetAngle1(90) followed
// by SwapAngles() leaves the window at 0 with 90 as its target.
void CArcSlideWindow::SwapAngles() {
    std::swap(m_fAngle1, m_fAngle2);
    m_fCurrentAngle = m_fAngle1;
}

void CArcSlideWindow::ShowChildren(bool show) {
    for (CinWnd* child : m_Children) {
        child->Show(show, false, kNow);
    }
}

void CArcSlideWindow::Transit() {
    if (m_fMoving == 0.0f) {
        m_fElapsed = 0.0f;
        m_fMoving = 1.0f;
        m_fDirection = 1.0f;
    } else {
        // The elapsed time is kept, so a reversed turn goes back from where it is without a jump.
        m_fDirection = -m_fDirection;
    }
    ShowChildren(false);
}

void CArcSlideWindow::EndTurn() {
    m_fMoving = 0.0f;
    // The exact comparison works because Advance copies the current angle from angle 1 before
    // calling this, instead of leaving an interpolated value.
    if (m_fCurrentAngle == 0.0f) {
        ShowChildren(false);
        m_bJustArrived = false;
    } else {
        ShowChildren(true);
        m_bJustArrived = true;
    }
}

void CArcSlideWindow::Advance() {
    const float f = static_cast<float>(g_FrameTimer.GetFrameFactor());
    if (m_fDirection > 0.0f) {
        m_fElapsed += f;
        if (m_fElapsed >= m_fSlideTime) {
            // After the swap, angle 1 is the angle just reached. A turn that was reversed ends
            // below without a swap, as it comes back to the angle 1 it left.
            std::swap(m_fAngle1, m_fAngle2);
            m_fElapsed = 0.0f;
            m_fCurrentAngle = m_fAngle1;
            EndTurn();
            return;
        }
    } else {
        logDebug("down\n");
        m_fElapsed -= f;
        if (m_fElapsed <= 0.0f) {
            m_fElapsed = 0.0f;
            m_fCurrentAngle = m_fAngle1;
            EndTurn();
            return;
        }
    }
    // Eased: starts and ends slowly.
    const double t = m_fSlideTime != 0.0f ? m_fElapsed / m_fSlideTime : 1.0;
    // The weight of angle 1 falls from 1 to 0 along a squared sine. From 0 to 90 degrees, a
    // quarter of the time gives about 13 degrees and half the time gives 45. A reversed turn runs
    // back along the same curve.
    const double s = std::sin((1.0 - t) * kPi / 2.0);
    const double e = s * s;
    m_fCurrentAngle = static_cast<float>(e * m_fAngle1 + (1.0 - e) * m_fAngle2);
}

void CArcSlideWindow::RotatedWorld(D3DXMATRIX* world) const {
    const FRect parent = ParentScreenRect();
    D3DXMATRIX toPoint;
    D3DXMATRIX rotation;
    D3DXMATRIX back;
    D3DXMATRIX toParent;
    D3DXMatrixTranslation(&toPoint, -m_fRotationX, -m_fRotationY, 0.0f);
    D3DXMatrixRotationZ(&rotation, m_fCurrentAngle * kDegreeRadians);
    D3DXMatrixTranslation(&back, m_fRotationX + m_Rect.left, m_fRotationY + m_Rect.top, 0.0f);
    D3DXMatrixTranslation(&toParent, parent.left, parent.top, 0.0f);
    // D3DX applies the left matrix first: the rotation point goes to the origin, the turn follows,
    // then the way back with the window's and the parent's position added. Another order would
    // turn the window about a different point.
    D3DXMatrixMultiply(world, &toPoint, &rotation);
    D3DXMatrixMultiply(world, world, &back);
    D3DXMatrixMultiply(world, world, &toParent);
}

void CArcSlideWindow::Draw() {
    // Advancing first means that a turn ending in this frame is already drawn in its resting
    // state.
    if (m_fMoving != 0.0f) {
        Advance();
    }
    if (m_fMoving == 0.0f && m_fCurrentAngle == 0.0f) {
        CinWnd::Draw();
        return;
    }
    DrawRotated();
}

void CArcSlideWindow::DrawOwnQuad() {
    UIVertex quad[4];
    setQuadVertices(quad, FRect{0.0f, 0.0f, m_Rect.Width(), m_Rect.Height()}, m_fDepth,
                    m_bSelected ? 0xFF0000FF : m_dwColor);
    if (StateValid(m_iTextureState)) {
        setQuadTexCoords(quad, m_TexCoords[m_iTextureState]);
    }
    SetPointOrLinearFilter();
    // Solid fill: a frame drawn before may have left wireframe set.
    DrawQuad(quad, StateValid(m_iTextureState) ? m_pTextures[m_iTextureState] : nullptr);
}

void CArcSlideWindow::DrawRotated() {
    D3DMATRIX previous;
    m_pDevice->GetTransform(D3DTS_WORLD, &previous);
    D3DXMATRIX world;
    // Must be computed before the rect and the parent are cleared below, because it reads both.
    RotatedWorld(&world);
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    // Drawn as a top-level window at (0, 0): the transform places it.
    CinWnd* parent = m_pParent;
    const FRect rect = m_Rect;
    m_pParent = nullptr;
    SetRect(0.0f, 0.0f, 0.0f, 0.0f, 1);
    // The children have to be visible while the list is collected. Unless a turn has just ended,
    // they are hidden again straight afterwards, with the list already made.
    ShowChildren(true);
    WindowList list;
    CollectVisible(&list);
    if (!m_bJustArrived) {
        ShowChildren(false);
    }
    if (list.Count() > 1) {
        std::qsort(list.Items(), static_cast<size_t>(list.Count()), sizeof(CinWnd*), compareWindowDepth);
    }
    for (CinWnd* window : list) {
        // The window itself is in the list too. Calling its Draw here would lead back into this
        // method, so only its own quad is drawn.
        if (window == this) {
            DrawOwnQuad();
        } else {
            window->Draw();
        }
    }
    // Rect, parent and transform all go back to their former values, so that later windows and the
    // next frame start from the real position.
    m_Rect = rect;
    m_pParent = parent;
    m_pDevice->SetTransform(D3DTS_WORLD, &previous);
    m_bJustArrived = false;
}

// Shows the current angle without advancing a turn. The quad starts at (0, 0) because the
// transform supplies the position.
void CArcSlideWindow::DrawOutline() {
    if (!m_bVisible || !m_pDevice) {
        return;
    }
    D3DMATRIX previous;
    m_pDevice->GetTransform(D3DTS_WORLD, &previous);
    D3DXMATRIX world;
    RotatedWorld(&world);
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    UIVertex quad[4];
    setQuadVertices(quad, FRect{0.0f, 0.0f, m_Rect.Width(), m_Rect.Height()}, m_fDepth,
                    m_bSelected ? 0xFF0000FF : m_dwColor);
    BeginUntextured(D3DFILL_WIREFRAME);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
    m_pDevice->SetTransform(D3DTS_WORLD, &previous);
}
