/*
 * Builds the ring pair on demand, hands it the emitter's current colour, duration, position and
 * velocity at every render, and lets the result of its update decide when the emitter stops and
 * the pair is freed.
 */
#include "fx/FxEmitter29.h"

#include "fx/FxRing.h"

namespace {

// Segments of a ring: at least 1; at most 65,536 (a ring of 3 MB), whatever a file says.
int ringSegments(float sizeGrowth) {
    // Negated so that a NaN also gives 1 instead of reaching the integer conversion.
    if (!(sizeGrowth >= 1.0f)) {
        return 1;
    }
    return sizeGrowth >= 65536.0f ? 65536 : static_cast<int>(sizeGrowth);
}

} // namespace

FxEmitter29::FxEmitter29(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_bOwnRender = 1;
    m_fSizeGrowth = 15.0f;
}

FxEmitter29::~FxEmitter29() {
    delete m_pPair;
}

void FxEmitter29::createPair() {
    m_pPair = new FxRingPair(m_pDevice);
    m_pPair->build(D3DXVECTOR3(m_fRangeMinimum, 0.0f, m_fRangeMinimum),
                   D3DXVECTOR3(m_fRangeMaximum, m_fParticleSize, m_fRangeMaximum),
                   ringSegments(m_fSizeGrowth));
}

int FxEmitter29::Start() {
    const int started = FxEmitter::Start();
    if (m_pPair == nullptr) {
        createPair();
    }
    m_pPair->setFading(true);
    return started;
}

void FxEmitter29::Restart() {}

void FxEmitter29::stop() {
    // With no pair there is nothing to fade, so the base stop runs at once.
    if (m_pPair == nullptr) {
        FxEmitter::stop();
        return;
    }
    m_pPair->setFading(false);
}

void FxEmitter29::render() {
    if (!m_bStarted) {
        return;
    }
    if (m_pPair == nullptr) {
        createPair();
    }
    m_pPair->m_dwColor = m_dwColor;
    m_pPair->m_fDuration = m_fTimeStep;
    m_pPair->setPosition(m_vPosition);
    m_pPair->orient(m_vVelocity);
    if (m_pPair->update()) {
        m_pPair->draw();
        return;
    }
    // Clearing the pointer makes the next Start build a new pair from the settings of that moment.
    FxEmitter::stop();
    delete m_pPair;
    m_pPair = nullptr;
}
