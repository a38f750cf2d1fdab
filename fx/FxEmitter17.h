#pragma once
// Type 17, the bolt: ring particles strung along a straight path from A to B by its ring child, a
// streak thrown from A by its spark child, and sparks at B while the bolt runs.

#include "fx/FxEmitter.h"

class FxEmitter15;
class FxEmitter18;

class FxEmitter17 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 17;

    explicit FxEmitter17(FxManager* manager);
    ~FxEmitter17() override;

    // Starts a bolt from a to b with rings a step apart (all of them at once with the flag).
    void FireAt(const D3DXVECTOR3& a, const D3DXVECTOR3& b, int allAtOnce, float step);

    // One ring a step further along the path while rings are left, and sparks at the end.
    void EmitParticle() override;
    void RegisterChildren() override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    FxEmitter18* m_pRingChild = nullptr;
    FxEmitter15* m_pSparkChild = nullptr;
    D3DXVECTOR3 m_vEndPoint{0.0f, 0.0f, 0.0f};
    int32_t m_bSparks = 0;
    D3DXVECTOR3 m_vStep{0.0f, 0.0f, 0.0f};
    int32_t m_iRingsLeft = 0;

private:
    // The integer part of the size growth field: 0 plays the sound once instead of running the bolt.
    int growth() const;
    void moveRingChild(const D3DXVECTOR3& by);
};
