#pragma once
// Type 12, lightning: every particle is a band along a chain of 17 points, split recursively between
// its two ends with random bends. Modes: 0 from the emitter to its target point, 1 the same with bends
// that grow as the bolt gets shorter, 2 and 3 along a random direction between the emitter's two
// ranges (3 keeps to one half of the sphere). FxEmitter::Action strikes one bolt to the target point.

#include "fx/FxBand.h"
#include "fx/FxEmitter.h"

class FxEmitter12 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 12;

    explicit FxEmitter12(FxManager* manager);

    void EmitParticle() override;
    // Ages the emitter and strikes its particles per emission at every tick, whatever the interval.
    void Tick() override;
    void Action(int value) override;
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    void CopyTypeSettings(FxEmitter* other) override;

    // Writes chain points from index on for the stretch from a to b split depth times; the index of the
    // last point written.
    int subdivide(const D3DXVECTOR3& a, const D3DXVECTOR3& b, int depth, int index);

    int32_t m_iMode = 0;
    float m_fSplitRatio = 0.5f;
    float m_fAngleScale = 1.0f;
    float m_fMode1Amplitude = 0.1f;
    float m_fAngleUnit = 0.01f;
    // The chain being built.
    D3DXVECTOR3* m_pChain = nullptr;

private:
    // The three bend angles (first, second, third) of one split of the stretch.
    D3DXVECTOR3 bendAngles(const D3DXVECTOR3& stretch);
    // One bolt from a to b: a particle carrying its band, the band built when the particle is accepted.
    void strike(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
};
