#pragma once
// OfflineWorld: the game model without a server. A WorldLogic whose slots keep a local creature, its
// shadow copy, the list and map of the other creatures and the shots, record every send (and print it
// when asked), and whose creatures walk on a FlatGround. The probe, the tests and the benchmarks of
// the game model run on it.

#include "logic/Model.h"
#include "logic/WorldLogic.h"
#include "tools/logicprobe/FlatGround.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A creature of the offline world, standing at its position: its frame step counts the step timer down
// to 0 and runs the motion update, as do its records; drawing does nothing and death stops it.
class ProbeCreature : public Model {
public:
    ProbeCreature(WorldLogic* owner, int32_t type, int32_t id, const D3DXVECTOR3& position);

    void ProcessRecord(RecordReader& reader, float elapsed) override;
    void Step(float elapsed) override;
    void Render(float) override {}
    int Die() override {
        m_bActive = 0;
        return 0;
    }
};

// One send through slot 7, 10 or 11.
struct OfflineSend {
    int slot;
    int32_t stepId;
    int32_t value; // slot 11
    std::vector<uint8_t> payload;
};

class OfflineWorld : public WorldLogic {
public:
    // Constructs the world logic on the current directory table and archives, then the local player
    // (id 65201, type localType) and its shadow copy at the position.
    OfflineWorld(int32_t localType, const D3DXVECTOR3& position);
    ~OfflineWorld() override;

    int AddShoot(Shoot* shot) override;
    PtrList<Model>* GetPlayers(Model** player, PtrList<Model>** list) override;
    CreatureMap* GetMobs(Model** player, CreatureMap** map) override;
    void GetMarkers(PtrArray<MeshObject>** markers) override;
    void SendAction(const uint8_t* payload, int32_t stepId, int32_t length) override;
    PtrList<Model>* GetShadowPlayer(Model** shadow) override;
    void Login(const char* login, const char* password) override;
    void SendCommand(int32_t stepId, int32_t unused, const uint8_t* payload, int32_t length) override;
    void SendValue(int32_t stepId, int32_t value) override;

    // A creature of the world (owned by it); null when the id is taken or 0.
    ProbeCreature* AddCreature(int32_t id, int32_t type, const D3DXVECTOR3& position);
    // The local player, its shadow or the creature of that id; null when there is none.
    Model* Find(int32_t id);
    // One frame: the game time advances, every creature steps (the local player first), then every shot;
    // a finished shot is deleted.
    void Advance(float seconds);
    void StepShots(float seconds);

    ProbeCreature* Local() const { return m_pLocal; }
    ProbeCreature* Shadow() const { return m_pShadow; }
    FlatGround& Ground() { return m_Ground; }
    const std::vector<OfflineSend>& Sends() const { return m_Sends; }
    void ClearSends() { m_Sends.clear(); }
    // Every send is printed to this stream as well (null: none).
    void PrintSendsTo(FILE* stream) { m_pPrintSends = stream; }

private:
    void Record(OfflineSend send);

    FlatGround m_Ground;
    ProbeCreature* m_pLocal = nullptr;
    ProbeCreature* m_pShadow = nullptr;
    PtrList<Model> m_Models;
    CreatureMap m_Mobs;
    PtrArray<MeshObject> m_Markers;
    std::vector<OfflineSend> m_Sends;
    FILE* m_pPrintSends = nullptr;
};
