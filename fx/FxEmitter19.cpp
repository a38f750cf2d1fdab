/*
 * Builds a ring-shaped mesh once as a template, from which particles draw scaled and coloured
 * copies. The template has to be filled by buildRing, by loading or by copying from another
 * emitter before particles are made, since EmitParticle sizes the particle's copy after it.
 * DrawExtra reads the template again at each draw, so a rebuild with the same number of vertices
 * also changes particles that already exist.
 */
#include "fx/FxEmitter19.h"

#include "engine/Log.h"
#include "fx/FxEmission.h"
#include "fx/FxStream.h"

#include <cmath>
#include <numbers>

namespace {

// The vertices a particle draws: its copy of the template, scaled.
struct RingMeshVertices {
    std::vector<FxVertex> vertices;
};

bool validShape(int columns, int rows) {
    // Dividing the limit instead of multiplying the counts keeps huge values from overflowing, and
    // the row test before it rules out a division by zero. With 16 rows up to 256 columns pass.
    return columns >= 3 && rows >= 1 && columns <= FX_RING_MESH_MAX_VERTICES / rows;
}

} // namespace

FxEmitter19::FxEmitter19(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
    m_iParticlesPerEmission = 0;
    m_bWorldSpaceVertices = 0;
    m_bDepthWriteWhenBlending = 0;
    m_bSoundLooped = 0;
    m_iSizeMode = 1;
    m_fParticleSize = 140.0f;
    m_iAlphaMode = 1;
    m_iColorMode = 1;
    m_fParticleLifetime = 2.5f;
    m_dwOrientationFlags = FX_ORIENT_ROLL_Y;
    m_iDrawShape = FX_SHAPE_TYPE;
}

bool FxEmitter19::buildRing(int columns, int rows, float arc, float wave) {
    if (!validShape(columns, rows)) {
        logDebug("FxEmitter19::buildRing (%s): %d x %d vertices refused\n", m_szName, columns, rows);
        return false;
    }
    m_iColumns = columns;
    m_iRows = rows;
    m_fArc = arc;
    m_fWave = wave;
    m_Template.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), FxVertex{});
    const float pi = std::numbers::pi_v<float>;
    // Vertices come in pairs, so 10 columns make 5 pairs with 4 gaps of arc / 4 between them. The
    // minimum of 3 columns keeps the divisor above zero.
    const float arcStep = 2.0f * arc / static_cast<float>(columns - 2);
    float phi = 0.0f;
    for (int k = 0; k < columns * rows; ++k) {
        const int row = k / columns;
        if (k % columns == 0) {
            phi = 0.0f;
        }
        const bool even = k % 2 == 0;
        // Even vertices lie on the upper edge of the row and odd ones on the lower: with 2 rows,
        // row 0 has t = 0.5 and 0, row 1 has 1 and 0.5. Neighbouring rows therefore meet at the
        // same height.
        const float t = static_cast<float>(even ? row + 1 : row) / static_cast<float>(rows);
        // Centres the arc on the +z direction, running from -arc / 2 to arc / 2.
        const float angle = phi - arc / 2.0f;
        const float bulge = 1.0f + wave * std::sin(pi * t);
        // The radius is 1 at both rims and largest halfway up: a wave of 0.5 gives 1.5 * 1.5 =
        // 2.25 there. A wave of 0 gives a straight wall.
        const float radius = bulge * bulge;
        FxVertex& v = m_Template[static_cast<size_t>(k)];
        v.x = std::sin(angle) * radius;
        v.y = t * m_fHeight - m_fHeight / 2.0f;
        v.z = std::cos(angle) * radius;
        v.colour = 0xFFFFFFFF;
        v.v = t;
        if (m_iSectorMode) {
            v.u = arc != 0.0f ? phi / arc : 0.0f;
        } else {
            // Both vertices of a pair get the same u: k = 0 and 1 give 1, k = 2 and 3 give 3,
            // times m_fUStep. As k is not reset, u runs on from row to row.
            v.u = static_cast<float>(even ? k + 1 : k) * m_fUStep;
        }
        // Both vertices of a pair stand at one angle; the next pair is a step further round.
        if (!even) {
            phi += arcStep;
        }
    }
    return true;
}

void FxEmitter19::EmitParticle() {
    auto* particle = new FxParticle;
    GetSpawnPoint(&particle->m_vPosition);
    particle->m_vVelocity = m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    auto* mesh = new RingMeshVertices;
    // The copy is just sized here; DrawExtra fills it, and compares this size to see whether the
    // copy still fits the template.
    mesh->vertices.resize(m_Template.size());
    particle->SetOwnedUserData(mesh);
    particle->m_vRotation.y = 0.0f;
    // The spread fields serve as spin speed and spin acceleration about y for this type.
    particle->m_vRotationSpeed.y = m_fVelocitySpread;
    particle->m_vRotationAcceleration.y = m_fAccelerationSpread;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    D3DXMATRIX turn = fxTurnYOnto(m_vAxisA);
    if (m_iSectorMode) {
        D3DXMATRIX roll;
        D3DXMatrixRotationAxis(&roll, &m_vAxisA, m_fRoll);
        // D3DX applies the left matrix first, so the ring is turned onto the axis and then rolled
        // about it.
        D3DXMatrixMultiply(&turn, &turn, &roll);
    }
    particle->m_matTransform = turn;
    particle->m_bKeepMatrix = 1;
    AddParticle(particle);
}

void FxEmitter19::DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float, float,
                            D3DCOLOR colour) {
    auto* mesh = static_cast<RingMeshVertices*>(particle->m_pUserData);
    // A template rebuilt with another shape after the particle was made does not fit its copy.
    if (mesh == nullptr || mesh->vertices.size() != m_Template.size() || m_Template.empty()) {
        return;
    }
    // A full ring keeps its height whatever its size, while a sector's height grows with it: at
    // size 10 a height of 5 becomes 5 * 2 = 10.
    const float heightScale = m_iSectorMode ? size * 0.2f : 1.0f;
    for (size_t i = 0; i < m_Template.size(); ++i) {
        FxVertex v = m_Template[i];
        v.x *= size;
        v.y *= heightScale;
        v.z *= size;
        v.colour = colour;
        mesh->vertices[i] = v;
    }
    device->SetVertexShader(FX_VERTEX_FVF);
    for (int row = 0; row < m_iRows; ++row) {
        // Rows are drawn as strips of their own, since one strip across them would join the end of
        // a row to the start of the next. A strip of m_iColumns vertices has m_iColumns - 2
        // triangles.
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(m_iColumns - 2),
                                &mesh->vertices[static_cast<size_t>(row) * static_cast<size_t>(m_iColumns)],
                                sizeof(FxVertex));
    }
}

void FxEmitter19::CopyTypeSettings(FxEmitter* other) {
    auto* rings = dynamic_cast<FxEmitter19*>(other);
    if (rings == nullptr) {
        return;
    }
    m_iSectorMode = rings->m_iSectorMode;
    m_fUStep = rings->m_fUStep;
    m_fHeight = rings->m_fHeight;
    m_fRoll = rings->m_fRoll;
    m_iColumns = rings->m_iColumns;
    m_iRows = rings->m_iRows;
    m_fArc = rings->m_fArc;
    m_fWave = rings->m_fWave;
    m_Template = rings->m_Template;
}

int FxEmitter19::LoadTypeSettings(FxStream& in) {
    int32_t columns = 0, rows = 0, sectorMode = 0;
    float arc = 0.0f, wave = 0.0f, uStep = 0.0f, height = 0.0f;
    if (!in.ReadInt32(columns) || !in.ReadInt32(rows) || !in.ReadInt32(sectorMode) || !in.ReadFloat(arc) ||
        !in.ReadFloat(wave) || !in.ReadFloat(uStep) || !in.ReadFloat(height)) {
        return 0;
    }
    if (!validShape(columns, rows)) {
        logDebug("FxEmitter19 (%s): ring of %d x %d vertices, type part refused\n", m_szName, columns, rows);
        return 0;
    }
    // These three must be in place before buildRing, which reads them from the members while it
    // fills the template. Changing them later has no effect on the vertices until the next build.
    m_iSectorMode = sectorMode;
    m_fUStep = uStep;
    m_fHeight = height;
    buildRing(columns, rows, arc, wave);
    return 1;
}

// The order must match the reads in LoadTypeSettings. The vertices are not written, as loading
// builds them again from these values.
int FxEmitter19::SaveTypeSettings(FxStream& out) {
    out.WriteInt32(m_iColumns);
    out.WriteInt32(m_iRows);
    out.WriteInt32(m_iSectorMode);
    out.WriteFloat(m_fArc);
    out.WriteFloat(m_fWave);
    out.WriteFloat(m_fUStep);
    out.WriteFloat(m_fHeight);
    return 1;
}
