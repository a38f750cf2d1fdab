#pragma once
// WorldLogic: the root of the game model and the base of the player logic, its only derived class.
// Its constructor sets up, in a fixed order, everything the game model needs before the first creature
// exists; its twelve virtual operations are the game model's only road to the network and to the
// creature lists, and the player logic overrides them.

#include "engine/PtrArray.h"
#include "engine/PtrList.h"
#include "logic/CreatureMap.h"
#include "logic/ItemHolder.h"
#include "logic/Shoot.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <vector>

class BallManager;
class CreatureMesh;
class EffectPresets;
class ItemListStructure;
class KnownCharacters;
class MeshCache;
class MeshObject;
class Model;
class MotionGrid;
class ThingPresetCache;

class WorldLogic {
public:
    static constexpr int kCreatureMeshes = 64;

    WorldLogic();
    virtual ~WorldLogic();
    WorldLogic(const WorldLogic&) = delete;
    WorldLogic& operator=(const WorldLogic&) = delete;

    // Slot 1: no use in the client.
    virtual void VirtualSlot1(int32_t, int32_t, int32_t) {}
    // Inserts a projectile into m_Shoots; the new count (the base keeps nothing and gives 0).
    virtual int AddShoot(Shoot* shot);
    virtual void TestTriangle(const D3DXVECTOR3* triangle, const D3DXVECTOR3& point,
                              const D3DXVECTOR3& motion);
    // The local player and the list of the other creatures in order of arrival; returns the list. The
    // base gives nulls, so code that runs before the player logic sees no creatures.
    virtual PtrList<Model>* GetPlayers(Model** player, PtrList<Model>** list);
    // The local player and the map of every other creature by id; returns the map. Nulls in the base.
    virtual CreatureMap* GetMobs(Model** player, CreatureMap** map);
    // The marker objects (the item piles' meshes); null in the base.
    virtual void GetMarkers(PtrArray<MeshObject>** markers);
    // Sends a command with a payload behind its header.
    virtual void SendAction(const uint8_t* payload, int32_t stepId, int32_t length);
    // The shadow copy of the local player; returns the creature list. Nulls in the base.
    virtual PtrList<Model>* GetShadowPlayer(Model** shadow);
    // Connects and logs in. The game model never logs or keeps the login or the password.
    virtual void Login(const char* login, const char* password);
    // Sends a command with a record (the second value is not used).
    virtual void SendCommand(int32_t stepId, int32_t unused, const uint8_t* payload, int32_t length);
    // Sends a 26-byte command with one value.
    virtual void SendValue(int32_t stepId, int32_t value);

    // Detaches the race bodies from their composites and deletes all 64 creature meshes.
    void FreeRaceMeshes();
    // Keeps a thing that has left every pile of the world until the world logic goes.
    void ReleaseThing(Thing* thing);

    // The time fields that the player logic keeps: the last frame's elapsed seconds, the game time
    // (the sum of the frame times, read as "now" by steps, timed effects and the motion) and an
    // accumulator.
    float m_fElapsed = 0.0f;
    double m_dGameTime = 0.0;
    float m_fAccumulator = 0.0f;

    // 64 creature meshes by type (the first 16 the race bodies), owned.
    CreatureMesh** m_apCreatureMeshes = nullptr;
    int32_t m_iCreatureCount = 0;
    BallManager* m_pBallManager = nullptr; // the sector grid, owned
    // The shop's goods: made and deleted by the player logic (the base has none).
    ItemListStructure* m_pShop = nullptr;
    // The grid the creature motion uses: the empty grid of construction until start-up points it at
    // the game map's grid.
    MotionGrid* m_pMapBoxes = nullptr;
    MeshCache* m_pMeshCache = nullptr;
    ItemHolderMap m_ItemHolders; // entries belong to their users
    ThingPresetCache* m_pThingPresetCache = nullptr;
    ShootMap m_Shoots;                         // filled through AddShoot; entries belong to their users
    EffectPresets* m_pEffectPresets = nullptr; // the player logic's, not owned; null: no preset effects
    KnownCharacters* m_pCharacterNames = nullptr;
    std::vector<Thing*> m_ReleasedThings; // owned
private:
    // Deletes creature mesh i; a race whose base creature it is forgets it.
    void DeleteCreatureMesh(int index);

    MotionGrid* m_pEmptyGrid = nullptr; // the grid construction made, released by the destructor
};
