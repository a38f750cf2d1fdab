/*
 * Sets up the data the game world shares, from creature, skill and race data to presets and
 * caches, and takes it down again in an order that respects what depends on what. Released things
 * are collected and deleted only with the world. Many of the remaining methods are defaults that
 * do nothing or report that there is no data.
 */
#include "logic/WorldLogic.h"

#include "logic/ActionHandlers.h"
#include "logic/AttributeOffsetTable.h"
#include "logic/BallManager.h"
#include "logic/CreatureTypes.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/KnownCharacters.h"
#include "logic/LogicServices.h"
#include "logic/MeshCache.h"
#include "logic/MeshObject.h"
#include "logic/ModelPreset.h"
#include "logic/MotionGrid.h"
#include "logic/OptimizationPoints.h"
#include "logic/Race.h"
#include "logic/Skill.h"
#include "logic/ThingPresetCache.h"

#include <algorithm>
#include <string>

WorldLogic::WorldLogic() {
    // This table and the directory table are globals replaced on construction, so a second world
    // logic would delete those of the first.
    delete g_pOptimizationPoints;
    g_pOptimizationPoints = new OptimizationPoints;
    delete g_pDirectoryTable;
    g_pDirectoryTable = new DirectoryTable;
    // The braces set the entries to null, which DeleteCreatureMesh and FreeRaceMeshes rely on to
    // tell unused slots.
    m_apCreatureMeshes = new CreatureMesh* [kCreatureMeshes] {};
    openProfilesArchive();
    m_iCreatureCount = LoadCreaturesInfo();
    if (logicServices().createKnownCharacters != nullptr) {
        m_pCharacterNames = logicServices().createKnownCharacters(this);
    }
    RegisterActionHandlers();
    LoadSkills();
    LoadRaces(this);
    m_pThingPresetCache = new ThingPresetCache(this);
    initAttributeOffsetTable(this);
    LoadModelPresets(this);
    m_pEmptyGrid = new EmptyMotionGrid;
    // The map boxes start as an alias of the empty grid, so the pointer is usable before a map is
    // set.
    m_pMapBoxes = m_pEmptyGrid;
    m_fElapsed = 0.0f;
    m_dGameTime = 0.0;
    m_fAccumulator = 0.0f;
    std::string balls;
    // Needs the directory table created at the top of the constructor.
    g_pDirectoryTable->GetPath("BallManager", balls);
    m_pBallManager = new BallManager(this, balls.c_str());
    m_pMeshCache = new MeshCache;
}

WorldLogic::~WorldLogic() {
    // Runs before FreeRaces, as each deletion also tells the race code to forget the mesh.
    for (int i = 0; i < kCreatureMeshes; ++i) {
        DeleteCreatureMesh(i);
    }
    delete[] m_apCreatureMeshes;
    m_apCreatureMeshes = nullptr;
    FreeModelPresets();
    FreeSkills();
    FreeRaces();
    DeleteActions();
    if (m_pCharacterNames != nullptr) {
        m_pCharacterNames->Save();
        delete m_pCharacterNames;
        m_pCharacterNames = nullptr;
    }
    delete m_pMeshCache;
    m_pMeshCache = nullptr;
    // The structures that go with it send nothing: the slots are the base's by now.
    delete m_pBallManager;
    m_pBallManager = nullptr;
    delete g_pDirectoryTable;
    g_pDirectoryTable = nullptr;
    m_Shoots.Destroy();
    m_ItemHolders.Destroy();
    // Things are built from presets, so they go before the preset cache.
    for (Thing* thing : m_ReleasedThings) {
        delete thing;
    }
    m_ReleasedThings.clear();
    clearAttributeOffsetTable();
    // What the world logic leaves alive until here: last, after everything that can hold a thing.
    delete m_pThingPresetCache;
    m_pThingPresetCache = nullptr;
    delete g_pOptimizationPoints;
    g_pOptimizationPoints = nullptr;
    closeProfilesArchive();
    // Only cleared, not deleted: it may point at the empty grid, which is deleted next.
    m_pMapBoxes = nullptr;
    delete m_pEmptyGrid;
    m_pEmptyGrid = nullptr;
}

int WorldLogic::AddShoot(Shoot*) {
    return 0;
}

void WorldLogic::TestTriangle(const D3DXVECTOR3*, const D3DXVECTOR3&, const D3DXVECTOR3&) {}

// Both out parameters are set to null, so a caller may test them or the result.
PtrList<Model>* WorldLogic::GetPlayers(Model** player, PtrList<Model>** list) {
    *player = nullptr;
    *list = nullptr;
    return nullptr;
}

CreatureMap* WorldLogic::GetMobs(Model** player, CreatureMap** map) {
    *player = nullptr;
    *map = nullptr;
    return nullptr;
}

void WorldLogic::GetMarkers(PtrArray<MeshObject>** markers) {
    *markers = nullptr;
}

void WorldLogic::SendAction(const uint8_t*, int32_t, int32_t) {}

PtrList<Model>* WorldLogic::GetShadowPlayer(Model** shadow) {
    *shadow = nullptr;
    return nullptr;
}

void WorldLogic::Login(const char*, const char*) {}

void WorldLogic::SendCommand(int32_t, int32_t, const uint8_t*, int32_t) {}

void WorldLogic::SendValue(int32_t, int32_t) {}

// Deletes nothing yet, so pointers to the thing stay valid until the world ends. The search keeps
// a thing released twice from being deleted twice.
void WorldLogic::ReleaseThing(Thing* thing) {
    if (std::find(m_ReleasedThings.begin(), m_ReleasedThings.end(), thing) == m_ReleasedThings.end()) {
        m_ReleasedThings.push_back(thing);
    }
}

// The player races drop their current mesh in a separate pass before the first deletion. The array
// itself stays, with null entries, so the destructor can go over it again.
void WorldLogic::FreeRaceMeshes() {
    for (int i = 0; i < Race::kPlayerRaces; ++i) {
        if (m_apCreatureMeshes[i] != nullptr) {
            m_apCreatureMeshes[i]->NullCurrentMesh();
        }
    }
    for (int i = 0; i < kCreatureMeshes; ++i) {
        DeleteCreatureMesh(i);
    }
}

// The index must lie within kCreatureMeshes. The race code is told while the mesh still exists,
// and the nulled slot makes a repeated call harmless.
void WorldLogic::DeleteCreatureMesh(int index) {
    if (m_apCreatureMeshes[index] != nullptr) {
        forgetRaceBaseCreature(m_apCreatureMeshes[index]);
        delete m_apCreatureMeshes[index];
        m_apCreatureMeshes[index] = nullptr;
    }
}
