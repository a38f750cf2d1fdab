#pragma once
// Type 14, the shock wave: particles pinned at the emitter that grow, wobble and fade there, each drawn
// as the wave's mesh scaled by the particle's size.

#include "fx/FxEmitter.h"

constexpr int FX_SHOCKWAVE_NAME_SIZE = 255;

class FxShockwaveEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 14;

    explicit FxShockwaveEmitter(FxManager* manager);
    ~FxShockwaveEmitter() override;

    // Keeps the name (at most 254 characters) and loads it from the mesh directory into both meshes.
    void setMesh(const char* name);

    void EmitParticle() override;
    // The wave's mesh scaled by the size, in the colour, with the particle's transform.
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    // The particle stops and stays just above the ground.
    int OnParticleBelowGround(FxParticle* particle) override;
    void SetMeshFrame(int frame) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    // The drawn copy; the base's mesh holds the shape.
    FxMesh* m_pDrawnMesh = nullptr;
    char m_szWaveMeshName[FX_SHOCKWAVE_NAME_SIZE] = {};
};
