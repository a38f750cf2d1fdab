#pragma once
// CCreatureEffect: an effect bound to a bone of a model (kinds 1 spurt, 2 trail, 3 water, 4 fire,
// 5 mesh, up to 8). A model owns its bone effects and deletes them through this base. Only the base is
// declared here: the emitter and segment effects that derive from it drive particle emitters.

#include <cstdint>

class CCreatureEffect {
public:
    virtual ~CCreatureEffect() = default;

    int32_t m_iKind = 0;
};
