#pragma once
// Type 29, the ring pair: no particles; its own drawing shows two rings back to back at the emitter,
// turned onto its velocity, fading in at Start and out at stop over the time step (seconds), after
// which the emitter stops. Registered at its first Start.

#include "fx/FxEmitter.h"

class FxRingPair;

class FxEmitter29 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 29;

    explicit FxEmitter29(FxManager* manager);
    ~FxEmitter29() override;

    int Start() override;
    void Restart() override;
    // Fades out first; the emitter stops when the fade has ended.
    void stop() override;
    void render() override;

    FxRingPair* m_pPair = nullptr;

private:
    // Inner radii the range minimum at height 0, outer radii the range maximum at the particle size's
    // height, as many segments as the size growth's whole part.
    void createPair();
};
