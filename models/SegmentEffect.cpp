/*
 * Draws trails along a set of line segments that move with the effect. Each segment keeps its two
 * ends in local space and has its own trail emitter, created by and registered with the effect
 * manager. Update and Start turn the ends into world positions and hand them to the emitters,
 * which stay disabled until Start. When the manager changes, the segments remain and only their
 * emitters are replaced.
 */
#include "models/SegmentEffect.h"

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "fx/FxManager.h"
#include "fx/FxTrailEmitter.h"
#include "models/ModelArchive.h"
#include "platform/sys/SysClock.h"

#include <cstdio>

namespace {

constexpr float kTrailTimeStep = 5.0f;

} // namespace

CSegmentEffect::CSegmentEffect(FxManager* manager) : CCreatureEffect(manager, kFxCategoryTrail) {}

CSegmentEffect::~CSegmentEffect() {
    // These plain pointers refer to objects the loop destroys or unregisters, so they are cleared
    // first.
    m_pCurrent = nullptr;
    m_pEmitter = nullptr;
    while (!m_Segments.empty()) {
        EffectSegment& last = *m_Segments.back();
        if (last.pEmitter != nullptr && m_pManager != nullptr) {
            m_pManager->RemoveEmitter(last.pEmitter);
        }
        m_Segments.pop_back();
    }
}

FxTrailEmitter* CSegmentEffect::NewTrail() const {
    if (m_pManager == nullptr) {
        // Without a manager a segment has no emitter, which is why the other methods test for
        // null.
        return nullptr;
    }
    FxTrailEmitter* trail = m_pManager->CreateTrailEmitter();
    trail->m_fTimeStep = kTrailTimeStep;
    trail->SetEndpointSources(nullptr, nullptr);
    trail->SetEnabled(0);
    return trail;
}

void CSegmentEffect::AddSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    auto segment = std::make_unique<EffectSegment>();
    segment->vA = a;
    segment->vB = b;
    segment->pEmitter = NewTrail();
    // The effect's own emitter and current segment follow the newest segment.
    m_pEmitter = segment->pEmitter;
    m_pCurrent = segment.get();
    m_Segments.push_back(std::move(segment));
}

EffectSegment* CSegmentEffect::GetSegment(int index) const {
    return index >= 0 && index < GetSegmentCount() ? m_Segments[static_cast<size_t>(index)].get() : nullptr;
}

void CSegmentEffect::SetTrailColor(D3DCOLOR colour) {
    m_dwTrailColour = colour;
    for (const auto& segment : m_Segments) {
        if (segment->pEmitter != nullptr) {
            segment->pEmitter->m_dwColor = colour;
        }
    }
}

bool CSegmentEffect::LoadTrails(const char* entry) {
    CArchiveFile* archive = getModelArchive();
    CMemFile file;
    if (archive == nullptr || !archive->LoadMemFile(file, entry)) {
        return false;
    }
    for (const auto& segment : m_Segments) {
        if (segment->pEmitter != nullptr) {
            // Loading moves the read position, so the one file in memory is rewound for each
            // emitter.
            file.Seek(0, SEEK_SET);
            segment->pEmitter->LoadFromArchive(file, 0);
        }
    }
    return true;
}

void CSegmentEffect::PlaceEnds(EffectSegment& segment) const {
    segment.vWorldA = Place(segment.vA);
    segment.vWorldB = Place(segment.vB);
}

void CSegmentEffect::Update(IDirect3DDevice8*, int32_t) {
    // A true result ends the update here, and the emitters keep their last end points.
    if (UpdatePlacement()) {
        return;
    }
    for (const auto& segment : m_Segments) {
        PlaceEnds(*segment);
        if (segment->pEmitter != nullptr) {
            segment->pEmitter->SetEndpoints(segment->vWorldA, segment->vWorldB);
        }
    }
}

void CSegmentEffect::Start(DWORD lifetime, int32_t, const D3DXVECTOR3*, float) {
    m_dwLifetime = lifetime;
    m_dwStartTime = timeGetTime();
    for (const auto& segment : m_Segments) {
        // The ends are placed first because ResetTrail needs current world positions; the emitter
        // is enabled only after its trail is reset.
        PlaceEnds(*segment);
        if (segment->pEmitter != nullptr) {
            segment->pEmitter->Start();
            segment->pEmitter->ResetTrail(segment->vWorldB, segment->vWorldA);
            segment->pEmitter->SetEnabled(1);
        }
    }
}

void CSegmentEffect::Stop() {
    for (const auto& segment : m_Segments) {
        if (segment->pEmitter != nullptr) {
            segment->pEmitter->stop();
            segment->pEmitter->SetEnabled(0);
        }
    }
}

void CSegmentEffect::RemoveTrails() {
    for (const auto& segment : m_Segments) {
        if (segment->pEmitter != nullptr && m_pManager != nullptr) {
            m_pManager->RemoveEmitter(segment->pEmitter);
        }
        // The segment itself stays, so RenewTrails can give it a new emitter later.
        segment->pEmitter = nullptr;
    }
    // The effect's own pointer named the last of them.
    m_pEmitter = nullptr;
}

void CSegmentEffect::ReleaseEmitters() {
    m_pCurrent = nullptr;
    RemoveTrails();
}

void CSegmentEffect::RenewTrails(FxManager* manager, const char* name) {
    // The old trails go first, so that none stays registered without an owner.
    RemoveTrails();
    // Changed only after RemoveTrails, which must use the manager that holds the old emitters;
    // NewTrail then uses the new one.
    m_pManager = manager;
    char path[kNameSize];
    const bool load = SourcePath(name, path, sizeof(path));
    for (const auto& segment : m_Segments) {
        segment->pEmitter = NewTrail();
        // Without a source path the new trails still exist but load no settings.
        if (load && segment->pEmitter != nullptr) {
            segment->pEmitter->LoadFromPath(path, 0);
        }
        m_pEmitter = segment->pEmitter;
    }
}

void CSegmentEffect::Reload(FxManager* manager, const char* name) {
    RenewTrails(manager, name);
}

void CSegmentEffect::Rebind(FxManager* manager) {
    RenewTrails(manager, m_szEffectFile);
}

void CSegmentEffect::Recreate(FxManager* manager) {
    // Unlike Rebind alone, this also clears m_pCurrent. The second RemoveTrails inside Rebind then
    // finds only null emitters and does nothing.
    ReleaseEmitters();
    Rebind(manager);
}
