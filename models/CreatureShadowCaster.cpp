/*
 * Forwards both shadow caster calls to the creature it holds by reference, which must outlive it.
 */
#include "models/CreatureShadowCaster.h"

#include "models/CreatureObject.h"

void CreatureShadowCaster::GetBoundsWithAttachments(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) {
    m_Creature.GetBoundsWithAttachments(&minimum, &maximum);
}

void CreatureShadowCaster::RenderGeometry() {
    m_Creature.RenderGeometry();
}
