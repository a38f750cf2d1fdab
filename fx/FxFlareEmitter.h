#pragma once
// Type 2, flare: sprites at the spawn point whose roll changes at every update, so they flicker.

#include "fx/FxEmitter.h"

class FxFlareEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 2;

    explicit FxFlareEmitter(FxManager* manager);

    // 0: one / one; 1: inverse source colour twice; other kinds change nothing.
    void setBlendKind(int kind);

    void EmitParticle() override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    int32_t m_iBlendKind = 0;
    // Kept in the file; nothing reads it.
    int32_t m_iStoredValue = 0;
};
