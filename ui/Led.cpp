/*
 * Draws a light that stays dark until Flash starts it, pulses for m_fDuration and goes dark again.
 * Each Draw adds the frame's time to m_fElapsed, and Brightness turns the elapsed fraction into
 * the vertices' alpha.
 */
#include "ui/Led.h"

#include "engine/FrameTimer.h"

#include <cmath>

namespace {

// Three half-waves of the sine over one flash.
constexpr float kThreeHalfWaves = 9.424778f;
constexpr D3DCOLOR kSelectedColour = 0xFFFF00FF;
constexpr D3DCOLOR kWhiteRgb = 0x00FFFFFF;

} // namespace

CLed::CLed(const char* name, float x, float y, float width, float height, CinWnd* parent, CUIModule* owner)
    : CCursor(name, x, y, width, height, parent, owner) {
    CLed::Reset();
}

void CLed::Reset() {
    CCursor::Reset();
    m_iType = kWndLed;
}

// Squaring makes each half-wave a positive pulse: about 0 at fractions 0, 1/3, 2/3 and 1, full at
// 1/6, 1/2 and 5/6.
float CLed::Brightness(float fraction) {
    const float s = std::sin(fraction * kThreeHalfWaves);
    return s * s;
}

void CLed::Flash() {
    m_bFlashing = true;
    m_iTextureState = 0;
}

void CLed::CollectVisible(WindowList* list) {
    CinWnd::CollectVisible(nullptr);
    CCursor::CollectVisible(list);
}

void CLed::Draw() {
    if (!m_bFlashing) {
        return;
    }
    m_fElapsed += static_cast<float>(g_FrameTimer.GetFrameFactor());
    // Tested before the division below, so the fraction stays under 1.
    if (m_fElapsed >= m_fDuration) {
        m_fElapsed = 0.0f;
        m_bFlashing = false;
        return;
    }
    const float brightness = Brightness(m_fElapsed / m_fDuration);
    // Brightness 1 gives 0xFFFFFFFF and 0.5 gives 0x7FFFFFFF; a selected light keeps one opaque
    // colour and does not pulse.
    const D3DCOLOR colour =
        m_bSelected ? kSelectedColour : (static_cast<D3DCOLOR>(brightness * 255.0f) << 24) | kWhiteRgb;
    IDirect3DTexture8* texture = GetStateTexture(m_iTextureState);
    if (!texture) {
        return;
    }
    FRect coords;
    GetStateTexCoords(coords, m_iTextureState);
    for (UIVertex& vertex : m_Vertices) {
        vertex.diffuse = colour;
    }
    setQuadTexCoords(m_Vertices, coords);
    // Solid fill: a frame drawn before may have left wireframe set.
    DrawQuad(m_Vertices, texture);
}
