#pragma once
// CEmitterEffect: a bone effect that drives one particle emitter of a given type: blood spurt (16),
// water (7), fire (1), mesh particles (24), ring sector (20), flat rings (18) or ring mesh (19). The
// emitter is made at the first start and loads its settings from the archive entry the effect file
// name holds; every update moves it to the placement of the effect's origin, pointing along its y axis.

#include "models/CreatureEffect.h"

class CEmitterEffect : public CCreatureEffect {
public:
    // No emitter yet; the category from the emitter type.
    CEmitterEffect(FxManager* manager, int32_t emitterType, const D3DXMATRIX* reference);

    void Update(IDirect3DDevice8* device, int32_t ignored) override;
    void Start(DWORD lifetime, int32_t ignored, const D3DXVECTOR3* direction, float angle) override;
    void Stop() override;
    // The emitter goes back to the manager (its particles run out).
    void ReleaseEmitters() override;
    void Reload(FxManager* manager, const char* path) override;
    void Rebind(FxManager* manager) override;
    void Recreate(FxManager* manager) override;

    // A new, stopped emitter of the effect's type (none for a type without a factory); the category is
    // set again from the type.
    void CreateEmitter();

    int32_t GetEmitterType() const { return m_iEmitterType; }
    int32_t GetRepeatCount() const { return m_iRepeatCount; }
    int32_t GetRepeatInterval() const { return m_iRepeatInterval; }

    // The category of an emitter type (1 for a type without a factory).
    static int32_t CategoryOf(int32_t emitterType);

private:
    // The emitter of the type, stopped, its blood drips drawn by their type; null without a factory.
    FxEmitter* MakeEmitter(FxManager* manager) const;

    int32_t m_iEmitterType;
    int32_t m_iRepeatCount = 0;
    int32_t m_iRepeatInterval = 0;
};
