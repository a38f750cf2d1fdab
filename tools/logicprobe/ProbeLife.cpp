/*
 * Drives one player client through movement, blows, death, respawn and item changes, and prints
 * its state after them. The client command must come first: it makes the player with its body mesh
 * and spurts, and until then the other commands fail. A command passes from Run to RunOnPlayer and
 * on to GiveAndWear, whose false means that nobody knew it or its arguments were bad. A blow lends
 * a blade mesh to a creature of the world, and the destructor takes it back, so the world must
 * outlive this object.
 */
#include "tools/logicprobe/ProbeLife.h"

#include "logic/CreatureEffect.h"
#include "logic/ItemHolder.h"
#include "logic/PlayerClient.h"
#include "logic/Tavern.h"
#include "logic/ThingPresetCache.h"
#include "models/PointBody.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeSilentMesh.h"

#include <algorithm>
#include <cmath>

// A stand-in creature mesh with body parts: their point sets in its own space, given afresh on every
// request as a posed mesh gives them.
class ProbeBodyMesh : public SilentCreatureMesh {
public:
    int GetPartPoints(MeshPointSet*** sets) override {
        // The sets are copied so that a caller that moves the points in place can't spoil the
        // originals. The pointers are gathered after the copy, which may have moved the elements,
        // and they hold until the next request.
        m_Output = parts;
        m_Pointers.clear();
        for (MeshPointSet& set : m_Output) {
            m_Pointers.push_back(&set);
        }
        *sets = m_Pointers.data();
        return static_cast<int>(m_Pointers.size());
    }
    int PoseAndGetPartPoints(int, int, MeshPointSet*** sets) override { return GetPartPoints(sets); }

    std::vector<MeshPointSet> parts;

private:
    std::vector<MeshPointSet> m_Output;
    std::vector<MeshPointSet*> m_Pointers;
};

namespace {

// The index is the part number, shared by the heights, the body's point sets, the spurts and the
// effect lists. A change to the order or the count must be made in all of them, and in the limits
// of 4 below.
constexpr const char* kPartNames[] = {"feet", "legs", "torso", "head"};
constexpr float kPartHeights[] = {0.2f, 0.7f, 1.2f, 1.7f};
// The blade is 3 long and starts 2 from the player, so it reaches 1 unit past the player's centre.
constexpr float kBlowDistance = 2.0f;
constexpr float kBlowLength = 3.0f;

// The hand field is -1 for the player's own parts and 0 for a blade. Each set has exactly two
// points, and the count must agree with the list.
MeshPointSet partSet(int kind, int handField, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float threshold) {
    MeshPointSet set;
    set.iKind = kind;
    set.iValueD = handField;
    set.fThreshold = threshold;
    set.iPointCount = 2;
    set.Points = {a, b};
    return set;
}

// The spurt of a struck body part: prints that it shows.
class ProbeSpurt : public SilentEffect {
public:
    ProbeSpurt(FILE* out, int part) : m_pOut(out), m_iPart(part) {}
    int Category() const override { return kSpurt; }
    int BoneId() const override { return m_iPart; }
    void Start(unsigned int lifetime) override {
        std::fprintf(m_pOut, "spurt on the %s for %u ms\n", kPartNames[m_iPart], lifetime);
    }

private:
    FILE* m_pOut;
    int m_iPart;
};

} // namespace

ProbeLife::ProbeLife(OfflineWorld& world, FILE* out) : m_World(world), m_pOut(out) {}

ProbeLife::~ProbeLife() {
    // Creatures are remembered by id and looked up again, since one may have left the world
    // meanwhile. One that no longer carries a blade from here keeps its mesh.
    for (int32_t id : m_Armed) {
        Model* model = m_World.Find(id);
        if (model != nullptr && HasBlade(*model)) {
            // The blade is freed with this object, so the creature must let go of it first; the
            // hit record that Blow armed is cleared along with it.
            model->m_pMesh = nullptr;
            model->ClearHitRecords();
        }
    }
    // The player goes first, while the body mesh and the spurts that it points to without owning
    // them still exist.
    m_pPlayer.reset();
}

bool ProbeLife::HasBlade(const Model& model) const {
    // The mesh is compared by address with the blades made here. A match proves its type, which
    // the cast in Blow relies on.
    return std::any_of(m_Blades.begin(), m_Blades.end(),
                       [&model](const auto& blade) { return model.m_pMesh == blade.get(); });
}

bool ProbeLife::Run(const std::string& command, std::istream& words) {
    if (command == "client") {
        D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
        if (!(words >> at.x >> at.y >> at.z)) {
            return false;
        }
        // Does nothing when the player exists, so a second client command just moves it and keeps
        // its health and things.
        MakePlayer();
        // The previous and start positions and the position ring move along, so none of these
        // still holds a place from before the jump.
        m_pPlayer->m_vPos = m_pPlayer->m_vPrevPos = m_pPlayer->m_vStartPos = at;
        for (D3DXVECTOR3& entry : m_pPlayer->m_avPosRing) {
            entry = at;
        }
        return true;
    }
    return m_pPlayer != nullptr && RunOnPlayer(command, words);
}

bool ProbeLife::RunOnPlayer(const std::string& command, std::istream& words) {
    PlayerClient& player = *m_pPlayer;
    if (command == "clientwalk" || command == "clientframes") {
        D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
        const bool walk = command == "clientwalk";
        int count = 0;
        float seconds = 0.0f;
        // Only the walk has two velocity words ahead of the count; for clientframes the short
        // circuit leaves them unread. The range of seconds is tested in negated form, so a value
        // that is not a number fails as well.
        if ((walk && !(words >> velocity.x >> velocity.z)) || !(words >> count >> seconds) || count < 1 ||
            count > 100000 || !(seconds > 0.0f && seconds <= 1.0f)) {
            return false;
        }
        Frames(count, seconds, walk ? &velocity : nullptr);
        return true;
    }
    if (command == "clientprint") {
        Print();
        return true;
    }
    if (command == "blow") {
        int32_t id = 0;
        float height = 0.0f;
        return words >> id >> height && Blow(id, height);
    }
    if (command == "clientdie") {
        // Die is called directly and not by way of a blow, so the health is emptied by hand first.
        player.m_Health.fCurrent = 0.0f;
        std::fprintf(m_pOut, "death step %d\n", player.Die());
        Print();
        return true;
    }
    if (command == "respawn") {
        player.Respawn();
        // A player without a pile of its own is reported as having 0 things in it.
        std::fprintf(m_pOut, "respawned: active %d, combat %d, tilt %d, tavern %s, own pile %d things\n",
                     player.m_bActive, player.m_bCombat, player.m_uTilt,
                     player.m_pTavern != nullptr ? "new" : "none",
                     player.m_pHolder != nullptr ? player.m_pHolder->m_Things.Count() : 0);
        Print();
        return true;
    }
    if (command == "resetitems") {
        player.ResetItems();
        std::fprintf(m_pOut, "items reset\n");
        PrintItems();
        return true;
    }
    return GiveAndWear(command, words);
}

// The player, its body of four parts (two points across each, at the part's height) and their spurts.
void ProbeLife::MakePlayer() {
    if (m_pPlayer != nullptr) {
        return;
    }
    m_pPlayer = std::make_unique<PlayerClient>(&m_World);
    m_pPlayer->m_bLocal = 1;
    m_pBody = std::make_unique<ProbeBodyMesh>();
    // The order of the passes makes list index, point set and spurt agree: pass 2 gives the torso
    // at height 1.2, with points 0.15 to either side.
    for (int part = 0; part < 4; ++part) {
        const float y = kPartHeights[part];
        m_pBody->parts.push_back(partSet(kBodySum, -1, {-0.15f, y, 0.0f}, {0.15f, y, 0.0f}, 0.6f));
        m_Spurts.push_back(std::make_unique<ProbeSpurt>(m_pOut, part));
        m_pPlayer->m_PartFxLists.emplace_back();
        // The list takes a plain pointer; m_Spurts keeps the object alive.
        m_pPlayer->m_PartFxLists.back().Append(m_Spurts.back().get());
    }
    m_pPlayer->m_pMesh = m_pBody.get();
}

// Walking keeps the horizontal velocity up in every frame, as a held movement key does.
void ProbeLife::Frames(int count, float seconds, const D3DXVECTOR3* walk) {
    for (int i = 0; i < count; ++i) {
        // The vertical velocity is left alone, so a fall goes on while the player walks. Without a
        // walk, the player's own velocity carries over from frame to frame.
        if (walk != nullptr) {
            m_pPlayer->m_vVelocity.x = walk->x;
            m_pPlayer->m_vVelocity.z = walk->z;
        }
        // The clock moves on before the step, so the step already sees the new time.
        m_World.m_dGameTime += seconds;
        m_pPlayer->Step(seconds);
        // Only the world limits' put-back leaves the simulation time at 0 after a step.
        if (m_pPlayer->m_dSimTime == 0.0) {
            const D3DXVECTOR3& at = m_pPlayer->m_vPos;
            std::fprintf(m_pOut, "put back inside the world at (%.2f, %.2f, %.2f)\n", at.x, at.y, at.z);
        }
    }
}

void ProbeLife::Print() const {
    const PlayerClient& p = *m_pPlayer;
    std::fprintf(m_pOut,
                 "client at (%.2f, %.2f, %.2f), last valid (%.2f, %.2f, %.2f), velocity (%.2f, %.2f, %.2f), "
                 "heading %.2f, pools %.1f %.1f %.1f\n",
                 p.m_vPos.x, p.m_vPos.y, p.m_vPos.z, p.m_vLastValidPos.x, p.m_vLastValidPos.y,
                 p.m_vLastValidPos.z, p.m_vVelocity.x, p.m_vVelocity.y, p.m_vVelocity.z, p.m_fHeading,
                 p.m_Health.fCurrent, p.m_PhysicalFatigue.fCurrent, p.m_MentalFatigue.fCurrent);
}

// The creature stands 2 units from the player facing it; its blade is a body segment of hand field 0
// (list 1) at the height, and its first hit record is armed.
bool ProbeLife::Blow(int32_t id, float height) {
    Model* attacker = m_World.Find(id);
    if (attacker == nullptr || attacker == m_pPlayer.get()) {
        return false;
    }
    PlayerClient& player = *m_pPlayer;
    // A creature gets its blade once, and later blows only replace the blade's points. Its id is
    // noted so that the destructor can take the mesh back.
    if (!HasBlade(*attacker)) {
        m_Blades.push_back(std::make_unique<ProbeBodyMesh>());
        attacker->m_pMesh = m_Blades.back().get();
        m_Armed.push_back(id);
    }
    auto* blade = static_cast<ProbeBodyMesh*>(attacker->m_pMesh);
    // The points are in the attacker's own space. With the attacker at +2 on z and unturned, the
    // blade runs from z +2 to z -1 as seen from the player, through its centre. The height counts
    // from the player's position, whose y the attacker takes over.
    blade->parts = {partSet(kBodySegment, 0, {0.0f, height, 0.0f}, {0.0f, height, -kBlowLength}, 0.0f)};
    // All bits are set, so the mask leaves out no part.
    attacker->m_iCollisionPartMask = -1;
    attacker->m_vPos = player.m_vPos + D3DXVECTOR3(0.0f, 0.0f, kBlowDistance);
    attacker->m_fHeading = 0.0f; // facing -z, towards the player
    attacker->m_fSin = 0.0f;
    attacker->m_fCos = 1.0f;
    WeaponHitRecord& hit = attacker->m_aHitRecords[0];
    // The record is armed by pointing it at its own hit, so no attack action has to run first.
    hit.pArming = &hit.hit;
    // Success is read from a change of the last part struck. If the torso (2) is struck and the
    // next blow leaves the value at 2, that blow is printed as nothing new.
    const int before = hit.iLastPart;
    // The collision test runs without a step before it, so the stored sine and cosine are brought
    // in line with the heading here.
    player.m_fSin = std::sin(player.m_fHeading);
    player.m_fCos = std::cos(player.m_fHeading);
    attacker->TestCollisions(&player);
    // The range check also guards the lookup in kPartNames. A blow that strikes nothing still
    // counts as a command that ran.
    if (hit.iLastPart != before && hit.iLastPart >= 0 && hit.iLastPart < 4) {
        std::fprintf(m_pOut, "blow of %d at %.2f struck the %s (part %d)\n", id, height,
                     kPartNames[hit.iLastPart], hit.iLastPart);
    } else {
        std::fprintf(m_pOut, "blow of %d at %.2f: nothing new struck\n", id, height);
    }
    return true;
}

bool ProbeLife::GiveAndWear(const std::string& command, std::istream& words) {
    PlayerClient& player = *m_pPlayer;
    if (command == "clientgive") {
        int32_t presetId = 0;
        int32_t thingId = 0;
        ThingPreset* preset = nullptr;
        // The order of the conditions matters: the preset is looked up only after both words were
        // read and the cache is known to exist.
        if (!(words >> presetId >> thingId) || m_World.m_pThingPresetCache == nullptr ||
            (preset = m_World.m_pThingPresetCache->Get(presetId)) == nullptr) {
            return false;
        }
        player.m_Backpack.Insert(new Thing(*preset, thingId));
        return true;
    }
    if (command == "clientwear") {
        int32_t thingId = 0;
        Thing* thing = nullptr;
        if (!(words >> thingId) || (thing = findThing(player.m_Backpack, thingId)) == nullptr) {
            return false;
        }
        // The thing leaves the backpack before Place and goes back on any result but 0. Unlike the
        // equip command for world creatures, this one doesn't call the requirement test itself.
        eraseThing(player.m_Backpack, thing);
        const int result = thing->Place(player);
        if (result != 0) {
            player.m_Backpack.Insert(thing);
        }
        std::fprintf(m_pOut, "wear %d: %d\n", thingId, result);
        PrintItems();
        return true;
    }
    return false;
}

void ProbeLife::PrintItems() const {
    const PlayerClient& p = *m_pPlayer;
    std::fprintf(m_pOut, "worn:");
    for (const Thing* thing : p.m_Worn) {
        std::fprintf(m_pOut, " %d", thing->m_iId);
    }
    std::fprintf(m_pOut, "; backpack:");
    for (const Thing* thing : p.m_Backpack) {
        std::fprintf(m_pOut, " %d", thing->m_iId);
    }
    std::fprintf(m_pOut, "; effects %d, timed effects %d, trade %s\n", p.m_Effects.Count(),
                 p.m_TimedEffects.Count(), p.m_pTransaction != nullptr ? "open" : "none");
}
