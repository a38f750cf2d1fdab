/*
 * Runs the game logic with no connection: sends that would go out are turned into OfflineSend
 * entries by Record, and Advance drives the frames. Creatures made by AddCreature are held in
 * m_Models, which is used for stepping and deletion, and in m_Mobs, which is used for lookup by
 * id. The local player and its shadow are kept apart from both, so code that walks the creatures
 * has to handle them separately.
 */
#include "tools/logicprobe/OfflineWorld.h"

#include "logic/ItemHolder.h"
#include "logic/Shoot.h"
#include "logic/Structure.h"

ProbeCreature::ProbeCreature(WorldLogic* owner, int32_t type, int32_t id, const D3DXVECTOR3& position)
    : Model(owner, type) {
    m_iId = id;
    m_vPos = position;
    m_vStartPos = position;
    // The whole ring starts at the spawn position, so no entry names a place where the creature
    // never stood.
    for (D3DXVECTOR3& entry : m_avPosRing) {
        entry = position;
    }
}

void ProbeCreature::ProcessRecord(RecordReader&, float elapsed) {
    UpdateMotion(elapsed);
}

void ProbeCreature::Step(float elapsed) {
    if (m_fStepTimer > 0.0f) {
        m_fStepTimer -= elapsed;
    }
    // A frame longer than the time left overshoots: 0.02 less 0.05 gives -0.03, which is set back
    // to 0.
    if (m_fStepTimer < 0.0f) {
        m_fStepTimer = 0.0f;
    }
    UpdateMotion(elapsed);
}

OfflineWorld::OfflineWorld(int32_t localType, const D3DXVECTOR3& position) {
    m_ItemHolders.SetSentinel(new ItemHolder(this, 0.0f, 0.0f, 0.0f, nullptr));
    m_Shoots.SetSentinel(new Shoot);
    m_Mobs.SetSentinel(new ProbeCreature(this, 0, 0, D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
    m_pMapBoxes = &m_Ground;
    m_pShop = new ItemListStructure(this);
    // Both get the same id, and neither is added to m_Models or m_Mobs. Find therefore answers
    // that id with m_pLocal, and Advance does not step the shadow.
    for (ProbeCreature** creature : {&m_pLocal, &m_pShadow}) {
        *creature = new ProbeCreature(this, localType, Model::kLocalPlayerId, position);
        (*creature)->m_bLocal = 1;
    }
}

OfflineWorld::~OfflineWorld() {
    for (auto* node = m_Models.Head(); node != nullptr; node = node->next) {
        delete node->value;
    }
    m_Models.Clear();
    m_Mobs.Destroy();
    m_Shoots.ClearAndDelete();
    delete m_pShadow;
    delete m_pLocal;
    delete m_pShop;
    // The base destructor runs after this body and after m_Ground is gone, so the inherited
    // pointers are cleared here. m_pMapBoxes points at that member and must not be deleted.
    m_pShop = nullptr;
    m_pMapBoxes = nullptr;
}

int OfflineWorld::AddShoot(Shoot* shot) {
    return m_Shoots.Insert(shot);
}

PtrList<Model>* OfflineWorld::GetPlayers(Model** player, PtrList<Model>** list) {
    *player = m_pLocal;
    *list = &m_Models;
    return &m_Models;
}

CreatureMap* OfflineWorld::GetMobs(Model** player, CreatureMap** map) {
    *player = m_pLocal;
    *map = &m_Mobs;
    return &m_Mobs;
}

void OfflineWorld::GetMarkers(PtrArray<MeshObject>** markers) {
    *markers = &m_Markers;
}

PtrList<Model>* OfflineWorld::GetShadowPlayer(Model** shadow) {
    *shadow = m_pShadow;
    return &m_Models;
}

void OfflineWorld::Login(const char*, const char*) {
    // As the player logic does before the answer is known; the credentials are not kept.
    for (StatPool* pool : {&m_pLocal->m_Health, &m_pLocal->m_PhysicalFatigue, &m_pLocal->m_MentalFatigue}) {
        pool->fCurrent = 50.0f;
    }
    m_pLocal->m_bActive = 1;
}

// The payload is copied, so the caller's buffer may be reused afterwards. A length of 0 or less
// records an empty payload.
void OfflineWorld::SendAction(const uint8_t* payload, int32_t stepId, int32_t length) {
    Record(OfflineSend{7, stepId, 0, std::vector<uint8_t>(payload, payload + (length > 0 ? length : 0))});
}

void OfflineWorld::SendCommand(int32_t stepId, int32_t, const uint8_t* payload, int32_t length) {
    Record(OfflineSend{10, stepId, 0, std::vector<uint8_t>(payload, payload + (length > 0 ? length : 0))});
}

void OfflineWorld::SendValue(int32_t stepId, int32_t value) {
    Record(OfflineSend{11, stepId, value, {}});
}

void OfflineWorld::Record(OfflineSend send) {
    if (m_pPrintSends != nullptr) {
        std::fprintf(m_pPrintSends, "send slot %d step %d value %d payload", send.slot, send.stepId,
                     send.value);
        for (uint8_t byte : send.payload) {
            std::fprintf(m_pPrintSends, " %02x", byte);
        }
        std::fprintf(m_pPrintSends, "\n");
    }
    // The move comes last because it empties the payload that the printing above reads.
    m_Sends.push_back(std::move(send));
}

ProbeCreature* OfflineWorld::AddCreature(int32_t id, int32_t type, const D3DXVECTOR3& position) {
    // Find also knows the local player, so its id is refused here too.
    if (id == 0 || Find(id) != nullptr) {
        return nullptr;
    }
    auto* creature = new ProbeCreature(this, type, id, position);
    m_Models.Append(creature);
    m_Mobs.Insert(creature);
    return creature;
}

Model* OfflineWorld::Find(int32_t id) {
    if (id == 0) {
        return nullptr;
    }
    // The local player answers to its full id and to the low 16 bits of it: 0x1FEB1 is also found
    // as 0xFEB1.
    if (m_pLocal->m_iId == id || (m_pLocal->m_iId & 0xFFFF) == id) {
        return m_pLocal;
    }
    Model* found = m_Mobs.Find(id);
    // A map result that carries another id counts as not found.
    return found != nullptr && found->m_iId == id ? found : nullptr;
}

void OfflineWorld::Advance(float seconds) {
    // The clock is set before anything steps, so that logic reading it during a step sees the new
    // frame.
    m_fElapsed = seconds;
    m_dGameTime += seconds;
    m_pLocal->Step(seconds);
    for (auto* node = m_Models.Head(); node != nullptr; node = node->next) {
        node->value->Step(seconds);
    }
    StepShots(seconds);
}

void OfflineWorld::StepShots(float seconds) {
    for (auto* node = m_Shoots.First(); node != m_Shoots.Nil();) {
        Shoot* shot = node->Value();
        if (shot->Step(seconds) != 0) {
            // The node leaves the list before its shot is deleted, and the erase supplies the next
            // node, since the old one can no longer be followed.
            node = m_Shoots.EraseAndNext(node);
            delete shot;
        } else {
            node = node->Next();
        }
    }
}
