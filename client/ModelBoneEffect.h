#pragma once
// The game model's bone effect over the models' CCreatureEffect: a creature's copy of a model's
// bone-attached effect, owned by the adapter. The kind is the effect's category (1 spurt, 2 trail,
// 3 water, 4 fire, 5 mesh); a start runs it for a lifetime; the restart of a weapon trail (category 2)
// runs it without end; an update with a placement matrix carries the effect by that matrix.

#include "logic/CreatureEffect.h"

#include <memory>

class CCreatureEffect;
class CMeshObject;

class ModelBoneEffect : public CreatureEffect {
public:
    explicit ModelBoneEffect(std::unique_ptr<CCreatureEffect> effect);
    ~ModelBoneEffect() override;

    int Category() const override;
    int BoneId() const override;
    void Start(unsigned int lifetimeMilliseconds) override;
    void Stop() override;
    void Reset() override;
    int State() const override;
    void Restart() override;
    void SetTrailColor(uint32_t colour) override;
    void Update(const D3DXMATRIX* placement, int milliseconds) override;

    CCreatureEffect& Effect() const { return *m_pEffect; }

private:
    std::unique_ptr<CCreatureEffect> m_pEffect;
};

// Appends fresh copies of the object's bone effects, each in the adapter, to the list, which then owns
// them.
void copyBoneEffects(CMeshObject& object, PtrArray<CreatureEffect>& list);
