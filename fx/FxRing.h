#pragma once
// FxRing, a timed strip between an inner and an outer ring whose colour fades, and FxRingPair, two such
// rings drawn back to back (one culled each way, so both faces show) that fade in and out over a
// duration and turn their axis onto a direction.

#include "fx/FxPrimitive.h"

class FxRing : public FxTimedMesh {
public:
    explicit FxRing(IDirect3DDevice8* device);

    // A strip of 2n + 2 vertices: odd ones on the inner ring (radii x and z, height y) in the ring
    // colour, even ones on the outer ring in black with the edge alpha.
    void build(const D3DXVECTOR3& inner, const D3DXVECTOR3& outer, int segments);
    // The ring colour's red, green and blue times the fade factor: odd vertices opaque in it, even ones
    // black with the edge alpha.
    void applyFade();

    D3DCOLOR m_dwColor = 0xFFFFFF;
    DWORD m_dwEdgeAlpha = 0;
    float m_fFadeFactor = 0.0f;
};

class FxRingPair {
public:
    explicit FxRingPair(IDirect3DDevice8* device);

    // The first ring from the values, the second with the outer height 0.1 lower.
    void build(const D3DXVECTOR3& inner, const D3DXVECTOR3& outer, int segments);
    // Turns the rings' axis (Y) onto the direction; the translation is the position.
    void orient(const D3DXVECTOR3& direction);
    // Advances the fade; 0 once a fade-out has run its duration.
    int update();
    void draw();
    // Starts fading in (true) or out (false) from now.
    void setFading(bool in);
    void setPosition(const D3DXVECTOR3& position) { m_vPosition = position; }

    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXMATRIX m_matRotation;
    D3DCOLOR m_dwColor = 0xFFFFFFFF;
    // Of the first ring; nothing sets it.
    DWORD m_dwEdgeAlpha = 0;
    int32_t m_bFadingIn = 1;
    // Seconds.
    float m_fDuration = 1.0f;
    FxRing m_First;
    FxRing m_Second;
};
