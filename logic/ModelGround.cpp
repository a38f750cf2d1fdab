// The creature as the terrain sees it: its resistances and fire effects.

#include "logic/CreatureEffect.h"
#include "logic/Model.h"

float Model::Resistance(int attributeIndex) const {
    // The resistances and protections follow fire resistance in index order.
    const int record = attributeIndex - kFireResistance;
    return record >= 0 && record < kResistances ? m_aResistances[record].fItems : 0.0f;
}

int Model::StartFireEffects(uint32_t milliseconds) {
    if (!m_pFxList) {
        return -1;
    }
    int started = 0;
    for (int i = 0; i < m_pFxList->Count(); ++i) {
        CreatureEffect* effect = (*m_pFxList)[i];
        if (effect && effect->Category() == CreatureEffect::kFire) {
            effect->Start(milliseconds);
            ++started;
        }
    }
    return started;
}
