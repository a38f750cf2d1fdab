/*
 * Drives one particle emitter, held in m_pEmitter, which is null before the first start and after
 * a release. The emitter type picks both the factory call and a category; the category decides how
 * a start hands over its direction and what a recreation builds again. The first start makes the
 * emitter and loads its settings, later starts reuse it and reset only the timing and the axis.
 * Updates then carry the placement over to the emitter.
 */
#include "models/EmitterEffect.h"

#include "fx/FxBloodEmitter.h"
#include "fx/FxEmitter18.h"
#include "fx/FxEmitter19.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxWaterEmitter.h"
#include "models/ModelArchive.h"
#include "platform/sys/SysClock.h"

namespace {

constexpr D3DCOLOR kBloodColour = 0xFF770000;
constexpr int kBloodSpurtMode = 1;
// Pi over three, so a ring sector spans 60 degrees.
constexpr float kSectorArc = 3.1415927f / 3.0f;
constexpr int32_t kRepeatCount = 4;
constexpr int32_t kRepeatStep = 300;
// The repeat step tests the category against the mesh emitter's type id, which no category takes.
constexpr int32_t kRepeatCategory = 24;

// The emitter type of the categories that the development reload makes again; 0 for the others.
int32_t recreatedType(int32_t category) {
    switch (category) {
    case kFxCategorySpurt:
        return FxBloodEmitter::kTypeId;
    case kFxCategoryWater:
        return FxWaterEmitter::kTypeId;
    case kFxCategoryFire:
        return FxFireEmitter::kTypeId;
    case kFxCategoryMesh:
        return FxMeshEmitter::kTypeId;
    default:
        return 0;
    }
}

void drawDripsByType(FxEmitter* emitter) {
    // The cast gives null for a null pointer as well as for another emitter class, so callers may
    // pass whatever a factory returned.
    if (auto* blood = dynamic_cast<FxBloodEmitter*>(emitter);
        blood != nullptr && blood->m_pDripChild != nullptr) {
        blood->m_pDripChild->m_iDrawShape = FX_SHAPE_TYPE;
    }
}

FxEmitter* emitterOfType(FxManager* manager, int32_t type) {
    switch (type) {
    case FxBloodEmitter::kTypeId:
        return manager->CreateBloodEmitter(kBloodSpurtMode, kBloodColour);
    case FxWaterEmitter::kTypeId:
        return manager->CreateWaterEmitter();
    case FxFireEmitter::kTypeId:
        return manager->CreateFireEmitter();
    case FxMeshEmitter::kTypeId:
        return manager->CreateMeshEmitter();
    // Two type ids belong to FxEmitter19: the sector id has its own factory call, which takes the
    // arc, while the plain id further down takes none.
    case FxEmitter19::kSectorTypeId:
        return manager->CreateEmitter20(kSectorArc);
    case FxEmitter18::kTypeId:
        return manager->CreateEmitter18();
    case FxEmitter19::kTypeId:
        return manager->CreateEmitter19();
    default:
        return nullptr;
    }
}

} // namespace

int32_t CEmitterEffect::CategoryOf(int32_t emitterType) {
    switch (emitterType) {
    case FxWaterEmitter::kTypeId:
        return kFxCategoryWater;
    case FxFireEmitter::kTypeId:
        return kFxCategoryFire;
    case FxMeshEmitter::kTypeId:
        return kFxCategoryMesh;
    case FxEmitter19::kSectorTypeId:
        return kFxCategorySector;
    case FxEmitter18::kTypeId:
        return kFxCategoryFlatRings;
    case FxEmitter19::kTypeId:
        return kFxCategoryRingMesh;
    // The blood type has no case of its own and lands here together with unknown types.
    default:
        return kFxCategorySpurt;
    }
}

CEmitterEffect::CEmitterEffect(FxManager* manager, int32_t emitterType, const D3DXMATRIX* reference)
    : CCreatureEffect(manager, CategoryOf(emitterType)), m_iEmitterType(emitterType) {
    m_pReference = reference;
}

FxEmitter* CEmitterEffect::MakeEmitter(FxManager* manager) const {
    if (manager == nullptr) {
        return nullptr;
    }
    FxEmitter* emitter = emitterOfType(manager, m_iEmitterType);
    if (emitter != nullptr) {
        // Stopped at once, so that it does not run before Start has loaded its settings and set
        // its axis.
        emitter->stop();
        drawDripsByType(emitter);
    }
    return emitter;
}

void CEmitterEffect::CreateEmitter() {
    // The old pointer is overwritten without a release, so call this only while there is no
    // emitter, as Start does.
    m_pEmitter = MakeEmitter(m_pManager);
    m_iCategory = CategoryOf(m_iEmitterType);
}

void CEmitterEffect::Update(IDirect3DDevice8*, int32_t) {
    if (m_pEmitter == nullptr) {
        return;
    }
    const DWORD running = timeGetTime() - m_dwStartTime;
    if (m_iCategory == kRepeatCategory && m_iRepeatCount >= 0 &&
        running >= static_cast<DWORD>(m_iRepeatInterval + kRepeatStep)) {
        m_iRepeatInterval += kRepeatStep;
        --m_iRepeatCount;
        m_pEmitter->Start();
    }
    // Repeated on each update, which also covers a drip child that appears after the emitter was
    // made.
    drawDripsByType(m_pEmitter);
    // A true result ends the update here, and the emitter keeps its last ground height, position
    // and direction.
    if (UpdatePlacement()) {
        return;
    }
    m_pEmitter->m_fGroundHeight = m_pReference != nullptr ? m_pReference->_42 : m_mPlacement._42;
    const D3DXVECTOR3 origin = Place(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Subtracting the placed origin from the placed point one unit up y cancels the shift both
    // share and leaves a direction.
    const D3DXVECTOR3 tip = Place(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    m_pEmitter->setPosition(origin.x, origin.y, origin.z);
    m_pEmitter->SetDirection(tip - origin);
}

void CEmitterEffect::Start(DWORD lifetime, int32_t, const D3DXVECTOR3* direction, float angle) {
    if (m_pEmitter == nullptr) {
        CreateEmitter();
        // Without an emitter the start is dropped before lifetime and start time change.
        if (m_pEmitter == nullptr) {
            return;
        }
        m_pEmitter->LoadFromArchiveEntry(m_szEffectFile, getModelArchive(), 0);
    }
    m_dwLifetime = lifetime;
    m_dwStartTime = timeGetTime();
    m_iRepeatCount = kRepeatCount;
    m_iRepeatInterval = kRepeatStep;
    if (direction != nullptr) {
        switch (m_iCategory) {
        case kFxCategorySector:
            // The cast relies on the sector category coming only from the sector type id. The roll
            // is turned by a further half turn.
            static_cast<FxEmitter19*>(m_pEmitter)->m_fRoll = angle + 3.1415927f;
            m_pEmitter->m_vAxisA = *direction;
            break;
        case kFxCategoryFlatRings:
            m_pEmitter->m_vAxisA = *direction;
            m_pEmitter->Start();
            return;
        case kFxCategoryRingMesh:
            m_pEmitter->m_vAxisA = *direction;
            break;
        default:
            break;
        }
    }
    m_pEmitter->Start();
}

void CEmitterEffect::Stop() {
    if (m_pEmitter != nullptr) {
        m_pEmitter->stop();
    }
    m_dwLifetime = kFxUnlimitedLifetime;
    m_dwStartTime = 0;
}

void CEmitterEffect::ReleaseEmitters() {
    if (m_pEmitter != nullptr && m_pManager != nullptr) {
        m_pManager->ReleaseEmitter(m_pEmitter, 1);
    }
    m_pEmitter = nullptr;
}

void CEmitterEffect::Reload(FxManager* manager, const char* path) {
    if (m_pEmitter == nullptr) {
        return;
    }
    m_pManager = manager;
    m_pEmitter->stop();
    m_pEmitter->LoadFromPath(path, 0);
}

void CEmitterEffect::Rebind(FxManager* manager) {
    if (m_pEmitter == nullptr) {
        return;
    }
    m_pManager = manager;
    // Unlike Reload, this keeps the settings already loaded.
    m_pEmitter->stop();
}

void CEmitterEffect::Recreate(FxManager* manager) {
    // Must come before the manager is replaced, so that the emitter goes back to the manager the
    // effect held until now.
    ReleaseEmitters();
    m_pManager = manager;
    // A type of 0 leaves the effect without an emitter, and the next Start then makes one and
    // loads it from the archive.
    const int32_t type = recreatedType(m_iCategory);
    if (type != 0 && manager != nullptr) {
        m_pEmitter = emitterOfType(manager, type);
        drawDripsByType(m_pEmitter);
        char path[kNameSize];
        if (m_pEmitter != nullptr && SourcePath(m_szEffectFile, path, sizeof(path))) {
            m_pEmitter->LoadFromPath(path, 0);
        }
    }
    if (m_pEmitter != nullptr) {
        m_pEmitter->stop();
    }
}
