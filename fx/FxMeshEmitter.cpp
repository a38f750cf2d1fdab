/*
 * Throws meshes that tumble, bounce and trail blood. Start picks a filled mesh slot for each
 * particle, and throwMesh gives the particle a record with the slot index, its own blood emitter
 * and a bounce count. From then on followMesh moves that blood with the particle,
 * OnParticleBelowGround damps each bounce and DrawExtra draws the slot's mesh. When a particle
 * dies or is cleared, its blood is handed to the manager, which lets the drops run out.
 */
#include "fx/FxMeshEmitter.h"

#include "fx/FxBloodEmitter.h"
#include "fx/FxEmission.h"
#include "fx/FxManager.h"
#include "fx/FxMesh.h"
#include "fx/FxRandom.h"
#include "fx/FxStream.h"
#include "platform/sys/CrtRand.h"

#include <cstring>
#include <string>

namespace {

// The bytes of the type part before the template's own settings.
constexpr int kNamesBytes = (2 * FX_MESH_SLOTS + 1) * FX_MESH_SLOT_NAME_SIZE;

// strncpy fills the rest of the field with zeros, so SaveTypeSettings writes whole fields without
// leftovers of a longer earlier name.
void copySlotName(char (&destination)[FX_MESH_SLOT_NAME_SIZE], const char* source) {
    std::strncpy(destination, source, FX_MESH_SLOT_NAME_SIZE - 1);
    destination[FX_MESH_SLOT_NAME_SIZE - 1] = 0;
}

// Every update: the blood moves with the mesh and spurts the way the mesh faces.
void followMesh(FxParticle* particle) {
    const FxMeshParticleRecord* record = FxMeshEmitter::Record(particle);
    if (record == nullptr || record->blood == nullptr) {
        return;
    }
    const auto* emitter = static_cast<const FxMeshEmitter*>(particle->m_pEmitter);
    const D3DXVECTOR3& at = particle->m_vPosition;
    record->blood->setPosition(at.x, at.y, at.z);
    // Turns the unrotated template velocity afresh; turning the blood's own velocity would add up
    // the rotation from update to update.
    record->blood->m_vVelocity = fxRotateXYZ(emitter->m_vTemplateVelocity, particle->m_vRotation);
}

} // namespace

FxMeshEmitter::FxMeshEmitter(FxManager* manager)
    : FxEmitter(manager), m_pBloodTemplate(new FxBloodEmitter(manager)) {
    m_iTypeId = kTypeId;
    m_iDrawShape = FX_SHAPE_TYPE;
    m_bSortable = 0;
    m_bDepthWriteWhenBlending = 1;
    m_bAlphaBlending = 0;
    m_fGroundHeight = 0.0f;
    m_bAging = 1;
    m_dwOrientationFlags = FX_ORIENT_ROLL_X | FX_ORIENT_ROLL_Y | FX_ORIENT_ROLL_Z;
    m_vVelocity = D3DXVECTOR3(0.0f, 10.0f, 0.0f);
    m_fTimeStep = 0.05f;
    m_vAcceleration = D3DXVECTOR3(0.0f, -6.0f, 0.0f);
    m_fVelocitySpread = 0.5f;
    FxBloodEmitter* blood = m_pBloodTemplate;
    blood->m_iSpurtMode = 1;
    blood->m_dwColor = 0xFF770000;
    blood->setTexture("blah.tga");
    blood->m_vVelocity = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    blood->m_vAcceleration = D3DXVECTOR3(0.0f, -2.0f, 0.0f);
    // The destructor deletes the template, so it must not count as self-owned, which would let the
    // manager delete it too.
    blood->m_bSelfOwned = 0;
    blood->createDripChild(0);
    m_vTemplateVelocity = blood->m_vVelocity;
}

FxMeshEmitter::~FxMeshEmitter() {
    for (FxMesh* mesh : m_apMeshes) {
        delete mesh;
    }
    delete m_pBloodTemplate;
}

FxMeshParticleRecord* FxMeshEmitter::Record(const FxParticle* particle) {
    return particle->m_bOwnsUserData ? static_cast<FxMeshParticleRecord*>(particle->m_pUserData) : nullptr;
}

// The new mesh takes the slot even when loading fails, so an accepted slot is never null
// afterwards; only the result tells whether there are triangles.
int FxMeshEmitter::loadMesh(int slot, const char* name, int fromDisk, int withTexture) {
    if (slot < 0 || slot >= FX_MESH_SLOTS) {
        return 0;
    }
    delete m_apMeshes[slot];
    FxMesh* mesh = new FxMesh(m_pDevice);
    m_apMeshes[slot] = mesh;
    const int loaded = fromDisk ? mesh->LoadFromMeshDirectory(name)
                                : mesh->LoadFromArchive((std::string("FXResource\\msh\\") + name).c_str());
    mesh->SetTexture(m_pDevice, g_szFxImportedTextureName);
    copySlotName(m_aszMeshNames[slot], name);
    if (withTexture) {
        copySlotName(m_aszTextureNames[slot], mesh->m_szTextureName);
    }
    return loaded;
}

int FxMeshEmitter::Start() {
    const int started = FxEmitter::Start();
    // Emitting with zero particles per emission keeps the emitter in the active list, where an
    // idle one would be parked, while the meshes themselves are thrown here.
    m_bEmitting = 1;
    m_iParticlesPerEmission = 0;
    if (started == 0) {
        return 0;
    }
    // Slots 1 to 4, up to the first empty one.
    int choices = 0;
    // With slots 1 and 2 filled, 3 empty and 4 filled, choices ends at 2 and the throw below uses
    // 1 + 0 or 1 + 1; slot 4 is not reached.
    while (choices < 4 && m_apMeshes[1 + choices] != nullptr) {
        ++choices;
    }
    if (choices == 0) {
        return started;
    }
    for (int i = 0; i < m_iMeshParticlesPerStart; ++i) {
        throwMesh(1 + crtRand() % choices);
    }
    return started;
}

FxBloodEmitter* FxMeshEmitter::makeBlood() {
    FxBloodEmitter* templ = m_pBloodTemplate;
    auto* blood = new FxBloodEmitter(m_pManager);
    blood->m_pDevice = m_pDevice;
    blood->m_pEye = m_pEye;
    blood->clone(templ);
    blood->m_iSpurtMode = templ->m_iSpurtMode;
    blood->createDripChild(1);
    if (templ->m_pDripChild != nullptr) {
        blood->m_pDripChild->clone(templ->m_pDripChild);
        blood->m_pDripChild->m_iSpurtMode = templ->m_pDripChild->m_iSpurtMode;
    }
    blood->m_pDripChild->m_iDrawShape = FX_SHAPE_TYPE;
    // Refreshed because the template may have been loaded since the constructor ran; followMesh
    // rotates this value.
    m_vTemplateVelocity = blood->m_vVelocity;
    if (m_pManager != nullptr) {
        m_pManager->RegisterEmitter(blood);
    }
    // Registration puts every emitter on the ground at 0: the blood falls to the mesh's ground.
    blood->m_fGroundHeight = m_fGroundHeight;
    blood->Start();
    return blood;
}

void FxMeshEmitter::throwMesh(int meshIndex) {
    auto* record = new FxMeshParticleRecord{meshIndex, makeBlood(), m_pManager, 0};
    auto* particle = new FxParticle;
    particle->m_vPosition = m_vPosition;
    // One factor for all three components changes the speed but not the direction: velocity 10,
    // spread 0.5 and a random 0.5 give 12.5.
    particle->m_vVelocity = m_vVelocity * (1.0f + fxUniform() * m_fVelocitySpread);
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    particle->m_vRotation = fxRandomRotation();
    // C++ leaves the order of argument evaluation open; separate statements fix which random
    // number goes to which axis.
    const float sx = 2.5f * fxUniform();
    const float sy = 2.5f * fxUniform();
    particle->m_vRotationSpeed = D3DXVECTOR3(sx, sy, 2.5f * fxUniform());
    particle->SetOwnedUserData(record);
    particle->m_pfnStepHook = followMesh;
    // Read before AddParticle, since a refused particle may take its record with it.
    FxBloodEmitter* blood = record->blood;
    if (AddParticle(particle) == nullptr) {
        // A refused mesh leaves no blood behind.
        blood->m_bSelfOwned = 1;
        if (m_pManager != nullptr) {
            m_pManager->ReleaseEmitter(blood, 1);
        }
    }
}

int FxMeshEmitter::OnParticleBelowGround(FxParticle* particle) {
    FxMeshParticleRecord* record = Record(particle);
    // Takes back the last step with the velocity from before the bounce, so it has to precede the
    // damping. A fall at -8 becomes a rise at 1.2, and a sideways 10 becomes 7.
    particle->m_vPosition -= m_fTimeStep * particle->m_vVelocity;
    particle->m_vPosition.y = particle->m_fGroundHeight + 0.1f;
    particle->m_vVelocity.x *= 0.7f;
    particle->m_vVelocity.y *= -0.15f;
    particle->m_vVelocity.z *= 0.7f;
    float* speeds[3] = {&particle->m_vRotationSpeed.x, &particle->m_vRotationSpeed.y,
                        &particle->m_vRotationSpeed.z};
    float& turned = *speeds[crtRand() % 3];
    turned = -turned;
    // The third contact stops all movement and turning, and the particle rests 0.1 above its
    // ground.
    if (record != nullptr && ++record->bounces >= 3) {
        particle->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        particle->m_vAcceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        particle->m_vRotationSpeed = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        particle->m_vPosition.y = particle->m_fGroundHeight + 0.1f;
    }
    return 1;
}

// Self-ownership is set before the release so that the manager deletes the blood once its drops
// are gone. The pointer is then cleared, so a second call does nothing and followMesh leaves the
// blood alone.
void FxMeshEmitter::releaseBlood(FxParticle* particle) {
    FxMeshParticleRecord* record = Record(particle);
    if (record == nullptr || record->blood == nullptr) {
        return;
    }
    record->blood->m_bSelfOwned = 1;
    if (record->manager != nullptr) {
        record->manager->ReleaseEmitter(record->blood, 1);
    }
    record->blood = nullptr;
}

void FxMeshEmitter::OnParticleDied(FxParticle* particle) {
    releaseBlood(particle);
    FxEmitter::OnParticleDied(particle);
}

void FxMeshEmitter::OnParticleCleared(FxParticle* particle) {
    releaseBlood(particle);
    FxEmitter::OnParticleCleared(particle);
}

void FxMeshEmitter::DrawExtra(IDirect3DDevice8*, FxParticle* particle, float, float, float, D3DCOLOR) {
    const FxMeshParticleRecord* record = Record(particle);
    if (record == nullptr || record->meshIndex < 0 || record->meshIndex >= FX_MESH_SLOTS) {
        return;
    }
    // The record holds an index, not a pointer, so a slot reloaded in flight shows its new mesh at
    // the next draw.
    FxMesh* mesh = m_apMeshes[record->meshIndex];
    if (mesh == nullptr || !mesh->HasGeometry()) {
        return;
    }
    FxPrimitive* primitive = mesh->m_pPrimitive;
    primitive->m_bKeepWorld = 1;
    primitive->useTexture(mesh->m_pTexture);
    primitive->draw();
}

void FxMeshEmitter::SetMeshFrame(int frame) {
    FxEmitter::SetMeshFrame(frame);
    for (FxMesh* mesh : m_apMeshes) {
        if (mesh != nullptr) {
            mesh->AdvanceFrame();
        }
    }
}

int FxMeshEmitter::LoadTypeSettings(FxStream& in) {
    std::string names(kNamesBytes, '\0');
    // A short block is refused before any member changes.
    if (in.Read(names.data(), kNamesBytes) < kNamesBytes) {
        return 0;
    }
    const char* field = names.data();
    for (int slot = 0; slot < FX_MESH_SLOTS; ++slot) {
        copySlotName(m_aszMeshNames[slot], std::string(field, FX_MESH_SLOT_NAME_SIZE).c_str());
        field += FX_MESH_SLOT_NAME_SIZE;
        copySlotName(m_aszTextureNames[slot], std::string(field, FX_MESH_SLOT_NAME_SIZE).c_str());
        field += FX_MESH_SLOT_NAME_SIZE;
    }
    copySlotName(m_szBloodTemplateName, std::string(field, FX_MESH_SLOT_NAME_SIZE).c_str());
    m_pBloodTemplate->LoadFromStream(in, 0);
    if (!m_bLoadMeshes) {
        return 1;
    }
    const int fromDisk = in.FromArchive() ? 0 : 1;
    for (int slot = 0; slot < FX_MESH_SLOTS; ++slot) {
        if (m_aszMeshNames[slot][0] == 0) {
            continue;
        }
        char name[FX_MESH_SLOT_NAME_SIZE];
        // loadMesh writes the name back into this very slot, and strncpy needs source and
        // destination apart, so it gets a copy.
        std::memcpy(name, m_aszMeshNames[slot], sizeof(name));
        loadMesh(slot, name, fromDisk, 0);
        // Replaces the texture the mesh file named; an empty slot name leaves that one in place.
        m_apMeshes[slot]->SetTexture(m_pDevice, m_aszTextureNames[slot]);
    }
    return 1;
}

int FxMeshEmitter::SaveTypeSettings(FxStream& out) {
    // Mesh and texture names alternate slot by slot, then come the blood name and the template:
    // LoadTypeSettings reads them in that order.
    for (int slot = 0; slot < FX_MESH_SLOTS; ++slot) {
        out.Write(m_aszMeshNames[slot], FX_MESH_SLOT_NAME_SIZE);
        out.Write(m_aszTextureNames[slot], FX_MESH_SLOT_NAME_SIZE);
    }
    out.Write(m_szBloodTemplateName, FX_MESH_SLOT_NAME_SIZE);
    m_pBloodTemplate->SaveToStream(out);
    return 1;
}
