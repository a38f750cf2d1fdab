#pragma once
// Type 24, mesh particles: each Start throws tumbling meshes (chosen among slots 1 to 4) that bounce on
// the ground and come to rest, each trailing a blood spurt of its own made from the emitter's blood
// template and pointed the way the mesh faces.

#include "fx/FxEmitter.h"

class FxBloodEmitter;

constexpr int FX_MESH_SLOTS = 10;
constexpr int FX_MESH_SLOT_NAME_SIZE = 512;

// What a mesh particle holds (its user data): the mesh slot, its blood emitter, the manager and the
// bounces so far.
struct FxMeshParticleRecord {
    int32_t meshIndex = 0;
    FxBloodEmitter* blood = nullptr;
    FxManager* manager = nullptr;
    int32_t bounces = 0;
};

class FxMeshEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 24;

    explicit FxMeshEmitter(FxManager* manager);
    ~FxMeshEmitter() override;

    // Loads a mesh into slot 0 to 9 from the mesh directory (fromDisk) or the archive's
    // "FXResource\msh\"; with the flag the mesh's texture name becomes the slot's. 0 for another slot,
    // else 1 when the mesh has triangles.
    int loadMesh(int slot, const char* name, int fromDisk, int withTexture);
    // The mesh particle's record, or null.
    static FxMeshParticleRecord* Record(const FxParticle* particle);

    // Emitting on, nothing by tick; as many mesh particles as the field says.
    int Start() override;
    // Bounces: up with 0.15 of the fall, slower sideways, one turn reversed; at rest from the third.
    int OnParticleBelowGround(FxParticle* particle) override;
    void OnParticleDied(FxParticle* particle) override;
    void OnParticleCleared(FxParticle* particle) override;
    // The particle's mesh with the particle's transform.
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    void SetMeshFrame(int frame) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    FxMesh* m_apMeshes[FX_MESH_SLOTS] = {};
    char m_aszMeshNames[FX_MESH_SLOTS][FX_MESH_SLOT_NAME_SIZE] = {};
    char m_aszTextureNames[FX_MESH_SLOTS][FX_MESH_SLOT_NAME_SIZE] = {};
    char m_szBloodTemplateName[FX_MESH_SLOT_NAME_SIZE] = {};
    // Its settings go into every particle's blood emitter; it never emits and is not registered.
    FxBloodEmitter* m_pBloodTemplate;
    // The blood's direction before the particle's rotation.
    D3DXVECTOR3 m_vTemplateVelocity{0.0f, 0.0f, 0.0f};
    // Reading the file also loads the named meshes.
    int32_t m_bLoadMeshes = 1;
    int32_t m_iMeshParticlesPerStart = 1;

private:
    void throwMesh(int meshIndex);
    FxBloodEmitter* makeBlood();
    // The particle's blood emitter owns itself from now and stops once its drops are gone.
    static void releaseBlood(FxParticle* particle);
};
