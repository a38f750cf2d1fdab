#pragma once
// The bone effects of the model files and creature projects: the record both readers fill, the effect
// made from it, the fresh copies a game creature gets, and the particle manager their emitters belong to.

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <vector>

class CCreatureEffect;
class FxManager;

// One effect record as read: name, the archive entry of its emitter settings, bone id (-1: none), kind
// (1 to 8) and, by kind, the placement relative to the bone or the trail segments (two ends each).
struct BoneFxRecord {
    char szName[256] = {};
    char szEffectFile[256] = {};
    int32_t iBoneId = -1;
    int32_t iKind = 0;
    float afPosition[3] = {};
    float afRotation[3] = {};
    std::vector<D3DXVECTOR3> SegmentEnds;
};

// Record kinds: 2 is the trail; the others drive one emitter.
constexpr int32_t kBoneFxTrailKind = 2;
// The emitter type of a record kind (1: 16, 3: 7, 4: 1, 5: 24, 6: 20, 7: 18, 8: 19); 0 for the others.
int32_t emitterTypeOfKind(int32_t kind);

// The effect of a record: an emitter effect (its emitter made at its first start) placed under the
// reference matrix, or a trail effect whose trails load their settings from the record's entry now (a
// missing entry leaves their defaults). Name, bone id and effect file name from the record; null for a
// kind outside 1 to 8.
CCreatureEffect* makeBoneEffect(const BoneFxRecord& record, FxManager* manager, const D3DXMATRIX* reference);

// A stopped copy of a model's effect for a game creature: emitter effects of kinds 1, 3, 4 and 5 and
// trails, with the source's placement, bone, reference matrix, attachment and effect file; a trail's
// settings come from that entry (a missing one is logged). Null for the other kinds.
CCreatureEffect* copyBoneEffect(const CCreatureEffect& source, FxManager* manager);

// The particle manager of the models' effects: g_FxManager unless a test has set another (null gives
// it back).
void setModelFxManager(FxManager* manager);
FxManager* modelFxManager();
