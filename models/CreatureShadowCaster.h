#pragma once
// A creature object as the projective shadows see it: its posed box with the objects on its bones, and
// its geometry drawn plainly.

#include "engine/shadows/ShadowCaster.h"

class CCreatureObject;

class CreatureShadowCaster : public ShadowCaster {
public:
    explicit CreatureShadowCaster(CCreatureObject& creature) : m_Creature(creature) {}

    void GetBoundsWithAttachments(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override;
    void RenderGeometry() override;

private:
    CCreatureObject& m_Creature;
};
