#pragma once
// CSegmentEffect: the trails that follow a weapon's edge during a swing. Every segment has two end
// points in the effect's space and a trail emitter of its own; each update carries both ends into the
// world and hands them to the trail.

#include "models/CreatureEffect.h"

#include <memory>
#include <vector>

class FxTrailEmitter;

struct EffectSegment {
    FxTrailEmitter* pEmitter = nullptr;
    D3DXVECTOR3 vA{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 vB{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 vWorldA{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 vWorldB{0.0f, 0.0f, 0.0f};
    int32_t iToggle = 0;
};

class CSegmentEffect : public CCreatureEffect {
public:
    static constexpr D3DCOLOR kDefaultTrailColour = 0xFFFF0000;

    // No segments, no reference matrix.
    explicit CSegmentEffect(FxManager* manager);
    // Every trail emitter leaves the manager at once.
    ~CSegmentEffect() override;

    void Update(IDirect3DDevice8* device, int32_t ignored) override;
    // Starts every trail afresh from the placed end points.
    void Start(DWORD lifetime, int32_t ignored, const D3DXVECTOR3* direction, float angle) override;
    // Stops and disables every trail. The lifetime stays, so a passed one stops the effect again at
    // every later update.
    void Stop() override;
    // Every trail emitter leaves the manager at once and is forgotten.
    void ReleaseEmitters() override;
    void Reload(FxManager* manager, const char* name) override;
    void Rebind(FxManager* manager) override;
    void Recreate(FxManager* manager) override;

    // A segment with its own trail emitter (time step 5, no end-point sources, disabled), which becomes
    // the effect's emitter; the segment becomes the current one.
    void AddSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    // Null outside the segments.
    EffectSegment* GetSegment(int index) const;
    int GetSegmentCount() const { return static_cast<int>(m_Segments.size()); }
    // The colour of every trail now; segments added later keep their emitter's own.
    void SetTrailColor(D3DCOLOR colour);
    D3DCOLOR GetTrailColor() const { return m_dwTrailColour; }
    // Loads every trail's settings from the archive entry; false when there is none.
    bool LoadTrails(const char* entry);

private:
    // A new trail emitter as a segment is given one; null without a manager.
    FxTrailEmitter* NewTrail() const;
    // The old trails removed, new trail emitters of the manager for every segment, loaded from the file
    // part of name under the effect source directory.
    void RenewTrails(FxManager* manager, const char* name);
    void PlaceEnds(EffectSegment& segment) const;
    // Takes every trail emitter out of the manager at once.
    void RemoveTrails();

    std::vector<std::unique_ptr<EffectSegment>> m_Segments;
    EffectSegment* m_pCurrent = nullptr;
    D3DCOLOR m_dwTrailColour = kDefaultTrailColour;
};
