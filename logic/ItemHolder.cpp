/*
 * Holds a pile's things as pointers in an id-searched map, and draws the pile through a borrowed
 * mesh. Things pass between this map and a creature's backpack without being copied, so a thing
 * taken out of one map is the same object in the other. Emptying the pile hands its things to the
 * owning creature or else to the world logic. Drawing advances the angle, builds a matrix from it
 * and the position, and passes both matrix and scale to the mesh.
 */
#include "logic/ItemHolder.h"

#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"

#include <vector>

ItemHolder::ItemHolder(WorldLogic* world, float x, float y, float z, Thing* thing)
    : m_vPos(x, y, z), m_pWorld(world) {
    SetSentinel();
    if (world != nullptr) {
        PtrArray<MeshObject>* markers = nullptr;
        world->GetMarkers(&markers);
        // Without a marker object the mesh stays null, and Render then draws nothing.
        if (markers != nullptr && markers->Count() > 0) {
            m_pMesh = (*markers)[0];
        }
    }
    if (thing != nullptr) {
        m_Things.Insert(thing);
    }
}

ItemHolder::ItemHolder(Model* owner)
    : m_pWorld(owner != nullptr ? owner->m_pOwner : nullptr), m_pOwner(owner) {
    // SetSentinel reads m_pWorld, so it has to run after the initializer list has taken the world
    // from the owner.
    SetSentinel();
}

ItemHolder::~ItemHolder() {
    m_Things.Destroy();
}

// The sentinel thing: the empty pile of preset 1, when the world logic has its preset cache.
void ItemHolder::SetSentinel() {
    ThingPresetCache* cache = m_pWorld != nullptr ? m_pWorld->m_pThingPresetCache : nullptr;
    if (cache != nullptr) {
        m_Things.SetSentinel(new Thing(*cache->Get(kPilePresetId), 0));
    }
}

void ItemHolder::AddFromInventory(Model& model, int32_t id) {
    if (Thing* thing = findThing(model.m_Backpack, id)) {
        m_Things.Insert(thing);
        eraseThing(model.m_Backpack, thing);
    }
    model.UpdateLoad();
}

void ItemHolder::RemoveToInventory(Model& model, int32_t id) {
    if (Thing* thing = findThing(m_Things, id)) {
        model.m_Backpack.Insert(thing);
        eraseThing(m_Things, thing);
    }
    model.UpdateLoad();
}

void ItemHolder::Clear() {
    // The pointers are copied first because clearing the map drops the entries the loop would
    // walk.
    std::vector<Thing*> things(m_Things.begin(), m_Things.end());
    m_Things.Clear();
    // What leaves the pile stays alive with the pile's owner until it goes.
    for (Thing* thing : things) {
        if (m_pOwner != nullptr) {
            m_pOwner->ReleaseThing(thing);
        } else if (m_pWorld != nullptr) {
            m_pWorld->ReleaseThing(thing);
        }
    }
}

bool ItemHolder::WorldMatrix(int mode, D3DXMATRIX& world, float& scale) const {
    D3DXMATRIX rotation;
    switch (mode) {
    case kSpinning:
    case kBall:
        D3DXMatrixRotationY(&rotation, m_fAngle);
        break;
    case kStill:
        D3DXMatrixIdentity(&rotation);
        break;
    case kSpinningZ:
        D3DXMatrixRotationZ(&rotation, m_fAngle);
        break;
    default:
        return false;
    }
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, m_vPos.x, m_vPos.y, m_vPos.z);
    // Rotation comes before translation, so the pile turns about its own centre; the other order
    // would swing it around the world's origin.
    D3DXMatrixMultiply(&world, &rotation, &translation);
    // m_fScale starts at 0, so the modes other than kSpinning need it set before anything is
    // visible.
    scale = mode == kSpinning ? 1.0f : m_fScale;
    return true;
}

void ItemHolder::Render(int mode) {
    if (m_pMesh == nullptr || mode < kSpinning || mode > kSpinningZ) {
        return;
    }
    if (m_uMarkerIndex < 2) {
        // The step is per draw, not per second: a full turn takes about 63 draws.
        m_fAngle += kSpinStep;
    }
    D3DXMATRIX world;
    float scale = 1.0f;
    // The result can be ignored because the range check above admits just the modes WorldMatrix
    // accepts.
    WorldMatrix(mode, world, scale);
    m_pMesh->SetTransform(world, scale);
    m_pMesh->Render();
}
