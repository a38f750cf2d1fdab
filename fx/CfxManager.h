#pragma once
// A creature's compound effects: the effects its list names, keyed by id, and those running. The
// creature makes it when it takes its mesh, starts effects by id, hands it its world matrix before it
// draws and runs it once a frame. Effects without a creature sit at the manager's position.

#include "engine/PtrList.h"
#include "engine/SortedMap.h"
#include "fx/CfxEffect.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class FxCreatureView;
class FxManager;
class FxModelView;

using CfxEffectMap = SortedMap<CfxEffect, IntKey<CfxEffect, &CfxEffect::m_iId>>;

class CfxManager {
public:
    // Longest mark and file name of a list line.
    static constexpr int kFieldSize = 256;

    CfxManager();
    ~CfxManager();
    CfxManager(const CfxManager&) = delete;
    CfxManager& operator=(const CfxManager&) = delete;

    // The particle manager and the creature (or null) of the effects.
    void SetContext(FxManager* fxManager, const FxModelView* model);
    // Reads the effect list from "cfx.dat" (fromArchive) or from disk: each line "mark id file" loads
    // the effect, a mark beginning with '+' starts it at once. 1 when the list was opened.
    int LoadList(const char* name, int fromArchive);
    // The script from "cfx.dat" or from the game directory's "cfx" folder, inserted by id; null when it
    // does not load.
    CfxEffect* loadEffect(const char* file, int32_t id, int fromArchive);
    // Starts the effect of the id unless it is missing or running; always 1.
    int StartEffect(int32_t id, int delay = 0, const int32_t* ints = nullptr, int intCount = 0,
                    const int32_t* floats = nullptr, int floatCount = 0);
    // One frame of every running effect; hide disables their emitters.
    void UpdateEffects(int hide);
    // Forgets the running effects and deletes every loaded one.
    void Clear();
    void SetEnabled(int enabled);
    int StopEffect(int32_t id);
    int IsRunning(int32_t id);
    int RemoveEffect(int32_t id);

    // A running effect reached its end.
    void Finished(CfxEffect* effect);
    // The effect of the id, or null.
    CfxEffect* Find(int32_t id);
    int RunningCount() const { return m_Running.Count(); }
    int EffectCount() const { return m_Effects.Count(); }

    int32_t m_bContextSet = 0;
    int32_t m_iEnabled = 1;
    const FxModelView* m_pModel = nullptr;
    FxCreatureView* m_pCreature = nullptr;
    FxManager* m_pFxManager = nullptr;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXMATRIX m_mWorld;
    CfxEffectMap m_Effects;
    PtrList<CfxEffect> m_Running;

private:
    // One list line; false when it names no effect.
    void ReadLine(const char* line, int fromArchive);
    void Unlist(CfxEffect* effect);
};
