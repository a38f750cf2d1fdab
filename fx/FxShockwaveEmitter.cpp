/*
 * Emits and draws shock waves, each shown by scaling a mesh to the particle's current size. Two
 * copies of the mesh are loaded by setMesh: the base's m_pMesh keeps the original shape, and
 * m_pDrawnMesh receives the scaled and coloured vertices just before each draw. The drawn copy is
 * shared by all particles of the emitter, so its contents are valid for one draw only. The mesh
 * name is the sole setting this class adds to the stream.
 */
#include "fx/FxShockwaveEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxManager.h"
#include "fx/FxMesh.h"
#include "fx/FxStream.h"

#include <cmath>
#include <cstring>

namespace {

// A slow wobble with the emitter's age.
void wobble(FxParticle* particle) {
    // The angle comes from the emitter's age, not the particle's, so its particles turn in step.
    // Each call adds between -0.1 and 0.1 to all three axes; at age 1 it is about 0.084.
    const float turn = std::sin(particle->m_pEmitter->m_fAge) * 0.1f;
    particle->m_vRotation += D3DXVECTOR3(turn, turn, turn);
}

} // namespace

FxShockwaveEmitter::FxShockwaveEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iParticlesPerEmission = 1;
    m_iEmissionInterval = 4;
    m_bAlphaBlending = 1;
    m_bAging = 1;
    m_bDepthWriteWhenBlending = 0;
    m_iDrawShape = FX_SHAPE_TYPE;
    m_iAlphaMode = 3;
    m_iSizeMode = 0;
    m_fParticleSize = 50.0f;
    m_fParticleLifetime = 10.0f;
    m_dwOrientationFlags = FX_ORIENT_ROLL_X | FX_ORIENT_ROLL_Y | FX_ORIENT_ROLL_Z;
    m_bDrawMesh = 0;
}

FxShockwaveEmitter::~FxShockwaveEmitter() {
    // Only the drawn copy is deleted here; m_pMesh is a member of the base class.
    delete m_pDrawnMesh;
}

void FxShockwaveEmitter::setMesh(const char* name) {
    // A caller may pass m_szWaveMeshName itself to reload the mesh; strncpy on overlapping buffers
    // is undefined, so the copy is skipped then.
    if (name != m_szWaveMeshName) {
        std::strncpy(m_szWaveMeshName, name, FX_SHOCKWAVE_NAME_SIZE - 1);
        m_szWaveMeshName[FX_SHOCKWAVE_NAME_SIZE - 1] = 0;
    }
    delete m_pMesh;
    delete m_pDrawnMesh;
    // The same file is loaded twice because scaling in place would accumulate: size 2 applied at
    // two draws would give four times the shape.
    m_pMesh = new FxMesh(m_pDevice);
    m_pDrawnMesh = new FxMesh(m_pDevice);
    m_pMesh->LoadFromMeshDirectory(m_szWaveMeshName);
    m_pDrawnMesh->LoadFromMeshDirectory(m_szWaveMeshName);
}

void FxShockwaveEmitter::EmitParticle() {
    m_bPinPosition = 1;
    if (m_pMesh != nullptr) {
        m_pMesh->UseTexture(m_pTexture);
    }
    auto* particle = new FxParticle;
    particle->m_vPosition = m_vPosition;
    particle->m_vVelocity = m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_vRotation = fxRandomRotation();
    // Life and lifetime start equal, so the particle begins with its full time left.
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    particle->m_pfnStepHook = wobble;
    AddParticle(particle);
}

void FxShockwaveEmitter::DrawExtra(IDirect3DDevice8*, FxParticle*, float size, float, float,
                                   D3DCOLOR colour) {
    if (m_pMesh == nullptr || m_pDrawnMesh == nullptr || !m_pMesh->HasGeometry() ||
        !m_pDrawnMesh->HasGeometry()) {
        return;
    }
    FxPrimitive* shape = m_pMesh->m_pPrimitive;
    FxPrimitive* drawn = m_pDrawnMesh->m_pPrimitive;
    // The vertices are copied index by index, so both meshes must have the same count.
    if (shape->m_iVertexCount != drawn->m_iVertexCount) {
        return;
    }
    const FxVertex* source = shape->lock();
    FxVertex* target = drawn->lock();
    if (source != nullptr && target != nullptr) {
        for (int i = 0; i < drawn->m_iVertexCount; ++i) {
            // Scaling starts from the untouched shape at each draw: an x of 1.5 at size 50 becomes
            // 75.
            target[i].x = source[i].x * size;
            target[i].y = source[i].y * size;
            target[i].z = source[i].z * size;
            target[i].colour = colour;
        }
    }
    // Both are unlocked even if one lock gave null; the copy is then skipped and the drawn mesh
    // keeps its previous vertices.
    drawn->unlock();
    shape->unlock();
    drawn->m_bKeepWorld = 1;
    drawn->m_bNoBlend = 1;
    drawn->useTexture(m_pTexture);
    drawn->draw();
}

int FxShockwaveEmitter::OnParticleBelowGround(FxParticle* particle) {
    particle->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The acceleration has to go too, or the stopped particle would pick up speed again.
    particle->m_vAcceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Lifted 0.4 over the ground height, so the particle no longer lies below it: ground at 10
    // puts it at 10.4.
    particle->m_vPosition.y = m_fGroundHeight + 0.4f;
    return 1;
}

void FxShockwaveEmitter::SetMeshFrame(int frame) {
    FxEmitter::SetMeshFrame(frame);
    // The base can't know of the drawn copy, so its animation is moved on here.
    if (m_pDrawnMesh != nullptr) {
        m_pDrawnMesh->AdvanceFrame();
    }
}

int FxShockwaveEmitter::LoadTypeSettings(FxStream& in) {
    char name[FX_SHOCKWAVE_NAME_SIZE];
    // The name is a fixed field of 255 bytes. A short read fails before setMesh, leaving the
    // current name and meshes in place.
    if (in.Read(name, FX_SHOCKWAVE_NAME_SIZE) < FX_SHOCKWAVE_NAME_SIZE) {
        return 0;
    }
    name[FX_SHOCKWAVE_NAME_SIZE - 1] = 0;
    setMesh(name);
    return 1;
}

int FxShockwaveEmitter::SaveTypeSettings(FxStream& out) {
    // The whole array is written, whatever the name's length, to match the fixed read in
    // LoadTypeSettings.
    out.Write(m_szWaveMeshName, FX_SHOCKWAVE_NAME_SIZE);
    return 1;
}
