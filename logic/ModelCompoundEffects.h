#pragma once
// A creature's compound effects as the game model uses them: CompoundEffects over the effects'
// CfxManager, bound to the creature.

#include "fx/CfxManager.h"
#include "logic/CreatureEffect.h"

class FxManager;
class FxModelView;

class ModelCompoundEffects : public CompoundEffects {
public:
    // Binds the effects to the creature and reads its effect list from "cfx.dat" (none for a null name).
    ModelCompoundEffects(FxManager* fxManager, const FxModelView* model, const char* listName);

    void StartEffect(int id) override;
    void SetWorldMatrix(const D3DXMATRIX& world) override;
    void UpdateEffects(int hide) override;

    CfxManager& Manager() { return m_Manager; }

private:
    CfxManager m_Manager;
};
