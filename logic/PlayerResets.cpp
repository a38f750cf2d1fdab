// The local player's resets: kept inside the world limits, revived after death or log-in, stripped of
// its items when the server resets them; and the duplicates its thing maps may collect.

#include "engine/Camera.h"
#include "logic/ItemHolder.h"
#include "logic/PlayerClient.h"
#include "logic/SnapshotWindow.h"
#include "logic/Tavern.h"
#include "logic/TradeActions.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kRevivedPool = 5.0f;

void raisePools(Model& model) {
    for (StatPool* pool : {&model.m_Health, &model.m_PhysicalFatigue, &model.m_MentalFatigue}) {
        pool->fCurrent = std::max(pool->fCurrent, kRevivedPool);
    }
}

bool holdsThing(ThingMap& map, const Thing* thing) {
    return nodeOfThing(map, thing) != nullptr;
}

// Erases every thing of the id from the map (none are deleted) and collects them.
void dropId(ThingMap* map, int32_t id, std::vector<Thing*>& dropped) {
    if (map == nullptr) {
        return;
    }
    for (auto* node = map->First(); !map->IsNil(node);) {
        if (node->Value()->m_iId == id) {
            dropped.push_back(node->Value());
            node = map->EraseAndNext(node);
        } else {
            node = node->Next();
        }
    }
}

// Walks the map; every thing's id leaves the other maps, and a repeat of the id right after the thing
// leaves this one (the walk then stays on the thing).
void dropRepeats(ThingMap& map, std::initializer_list<ThingMap*> others, std::vector<Thing*>& dropped) {
    for (auto* node = map.First(); !map.IsNil(node);) {
        const int32_t id = node->Value()->m_iId;
        for (ThingMap* other : others) {
            dropId(other, id, dropped);
        }
        auto* next = node->Next();
        if (!map.IsNil(next) && next->Value()->m_iId == id) {
            dropped.push_back(next->Value());
            map.Erase(next);
        } else {
            node = next;
        }
    }
}

// Every reference of the model to a thing about to be deleted goes, so that nothing dangles.
void forgetThing(Model& model, Thing* thing) {
    for (ThingMap* map : {&model.m_Backpack, &model.m_NewThings,
                          model.m_pHolder != nullptr ? &model.m_pHolder->m_Things : nullptr}) {
        while (map != nullptr && eraseThing(*map, thing)) {
        }
    }
    for (auto* node = model.m_CarriedEquipped.Head(); node != nullptr;) {
        auto* next = node->next;
        if (node->value == thing) {
            model.m_CarriedEquipped.Remove(node);
        }
        node = next;
    }
    std::replace(std::begin(model.m_apQuickSlots), std::end(model.m_apQuickSlots), thing,
                 static_cast<Thing*>(nullptr));
    std::erase(model.m_ReleasedThings, thing);
    if (model.m_pThingBeingEquipped == thing) {
        model.m_pThingBeingEquipped = nullptr;
    }
}

} // namespace

void Model::ReleaseIfUnheld(Thing* thing) {
    ThingMap* held = m_pHolder != nullptr ? &m_pHolder->m_Things : nullptr;
    if (holdsThing(m_Worn, thing) || holdsThing(m_Backpack, thing) ||
        (held != nullptr && holdsThing(*held, thing))) {
        return;
    }
    for (auto* node = m_CarriedEquipped.Head(); node != nullptr; node = node->next) {
        if (node->value == thing) {
            return;
        }
    }
    ReleaseThing(thing);
}

void Model::RemoveDuplicateThings() {
    ThingMap* held = m_pHolder != nullptr ? &m_pHolder->m_Things : nullptr;
    std::vector<Thing*> dropped;
    dropRepeats(m_Worn, {&m_Backpack, held}, dropped);
    dropRepeats(m_Backpack, {held}, dropped);
    for (Thing* thing : dropped) {
        ReleaseIfUnheld(thing);
    }
}

void PlayerClient::ClampToWorld() {
    if (InsideWorld(m_vPos)) {
        m_vLastValidPos = m_vPos;
        return;
    }
    // Before its first position inside (a player not yet in the world stands at the origin) there is
    // nothing to go back to: putting it "back" outside again would reset its motion and the camera,
    // which another view may be following, on every frame.
    if (!InsideWorld(m_vLastValidPos)) {
        return;
    }
    m_vPos = m_vLastValidPos;
    m_vPrevPos = m_vPos;
    if (m_iRingIndex >= 0 && m_iRingIndex < kPosRing) {
        m_avPosRing[m_iRingIndex] = m_vPos;
    }
    m_avPosRing[0] = m_vPos;
    m_dSimTime = 0.0;
    m_fHeading = 0.0f;
    m_fTurnRate = 0.0f;
    m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_Camera.Reset();
}

void PlayerClient::Respawn() {
    m_fStepTimer = 0.0f;
    delete m_pTavern;
    m_pTavern = new Tavern(this);
    m_iTavernRequest = 0;
    if (m_pSnapshots != nullptr) {
        m_pSnapshots->Reset();
    }
    raisePools(*this);
    m_bActive = 1;
    m_uTilt = 0;
    UpdateLoad();
    if (m_pHolder != nullptr) {
        m_pHolder->Clear();
    }
    LeaveCombatMode();
    m_BodyParts.Reset();
}

void PlayerClient::ResetItems() {
    for (TimedEffect* effect : m_TimedEffects) {
        ApplyThingEffects(*effect);
    }
    m_TimedEffects.ClearAndDelete();
    m_Slots.UnequipAll(*this);
    m_Slots.ResetThingSlots(*this);
    std::vector<Thing*> worn(m_Worn.begin(), m_Worn.end());
    m_Worn.Clear();
    for (Thing* thing : worn) {
        forgetThing(*this, thing);
    }
    // A thing listed twice is deleted once.
    std::sort(worn.begin(), worn.end());
    worn.erase(std::unique(worn.begin(), worn.end()), worn.end());
    for (Thing* thing : worn) {
        delete thing;
    }
    m_Effects.ClearAndDelete();
    m_fStepTimer = 0.0f;
    raisePools(*this);
    DestroyTransaction(*this);
    m_iTradePartner = 0;
    UpdateLoad();
    if (m_pHolder != nullptr) {
        m_pHolder->Clear();
    }
}
