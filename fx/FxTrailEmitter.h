#pragma once
// Type 21, the trail: a fading ribbon of 20 vertex pairs behind two moving end points (a weapon's
// swing). Every tick the pairs move back by one and the head takes the end points; odd vertices follow
// the first end point, even ones the second. The trail has no particles: the manager's per-emitter
// drawing call draws its strip.

#include "fx/FxEmitter.h"
#include "fx/FxShapes.h"

constexpr int FX_TRAIL_VERTICES = 40;
// Of them the drawing shows the first 23, 21 triangles: the pairs after the tenth are black.
constexpr int FX_TRAIL_DRAWN_TRIANGLES = 21;

class FxTrailEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 21;

    explicit FxTrailEmitter(FxManager* manager);

    // Tracks two live points (either may be null) and emits.
    void SetEndpointSources(const D3DXVECTOR3* first, const D3DXVECTOR3* second);
    // The end points while no sources are set; the first call fills the whole trail with them.
    void SetEndpoints(const D3DXVECTOR3& first, const D3DXVECTOR3& second);
    // Refills the whole trail from the two points, once it has been filled.
    void ResetTrail(const D3DXVECTOR3& first, const D3DXVECTOR3& second);

    int Start() override;
    void EmitParticle() override;
    void Tick() override;
    int drawParticles(FxParticle* particle) override;
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    FxVertex m_Strip[FX_TRAIL_VERTICES] = {};
    const D3DXVECTOR3* m_pSources[2] = {nullptr, nullptr};
    D3DXVECTOR3 m_vEndpoints[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    int32_t m_bFilled = 0;
    float m_fStoredValue = 1.0f;
    int32_t m_bFirstPoints = 1;

private:
    // Every vertex: grey fading over the pairs, alternating u, v by the edge, first on odd vertices.
    void fill(const D3DXVECTOR3& first, const D3DXVECTOR3& second);
};
