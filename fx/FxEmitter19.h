#pragma once
// Types 19 and 20, ring meshes: every particle is a ring of rows of triangle strips bulging in the
// middle, made from the emitter's template and scaled by the particle's size. Type 19 is a full
// turn; type 20 (sector mode) a sector of the given arc, flatter, rolled about the emitter's first axis.

#include "fx/FxEmitter.h"
#include "fx/FxShapes.h"

#include <vector>

// A template has at most this many vertices.
constexpr int FX_RING_MESH_MAX_VERTICES = 4096;

class FxEmitter19 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 19;
    static constexpr int32_t kSectorTypeId = 20;

    explicit FxEmitter19(FxManager* manager);

    // The template of columns x rows vertices over the arc; false (the template kept) for fewer than 3
    // columns, no rows or more than FX_RING_MESH_MAX_VERTICES vertices.
    bool buildRing(int columns, int rows, float arc, float wave);

    void EmitParticle() override;
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    int32_t m_iColumns = 0;
    int32_t m_iRows = 0;
    int32_t m_iSectorMode = 0;
    float m_fWave = 0.0f;
    float m_fArc = 0.0f;
    float m_fUStep = 0.1f;
    float m_fHeight = 5.0f;
    float m_fRoll = 0.0f;
    std::vector<FxVertex> m_Template;
};
