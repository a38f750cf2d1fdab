#pragma once
// PlayerClient: the local player and its shadow copy. Its steps come from the input through the action
// system; every frame it keeps its 20-second cycle, the world limits, the load rule and the used-up
// things, and its death carries the experience penalty.

#include "logic/Model.h"

class PlayerClient : public Model {
public:
    static constexpr int kRecordSize = 24;
    static constexpr float kCycleSeconds = 20.0f;

    // Skills 3 to 7 with their level steps; id 65201; position and ring at the start position.
    explicit PlayerClient(WorldLogic* owner);

    // The 24-byte position record {position, velocity}, then the motion update. A record cut short
    // changes nothing and fails the reader.
    void ProcessRecord(RecordReader& reader, float elapsed) override;
    void Step(float elapsed) override;
    void Render(float elapsed) override;
    // The held items again, always.
    void RenderAttachments() override;
    // Nothing while dead; otherwise the pools, timed effects, experience penalty, own holder, death
    // step, dangerous ground, Hand To Hand again, combat left and the appearance to rebuild. The death
    // step's answer (0 while dead).
    int Die() override;

    // The own character record (95) and the player record on entering the world (94), the reader on
    // the type byte; each checked whole first (false, nothing changed, when cut short). placeTaken, when
    // given, says whether the record's place lay on the map and was taken.
    bool ReadCharacter(RecordReader& reader, bool* placeTaken = nullptr);
    bool ReadPlayerInfo(RecordReader& reader, bool* placeTaken = nullptr);

    // The experience penalty of a death at the creature's level.
    void ApplyDeathPenalty();

    // Inside the world limits the position becomes the last valid one; outside them the player goes
    // back there with its motion, heading, sub-step ring and simulation time reset, and the camera too.
    // A player that has had no position inside yet stays where it is, its motion and the camera untouched.
    void ClampToWorld() override;
    // After death or log-in: a new empty tavern, the snapshot window reset, the pools raised to at least
    // 5, active and upright, the load recomputed, the own holder emptied (its things kept), combat left
    // and the body parts whole.
    void Respawn() override;
    // The server reset the player's things: timed effects and their bonuses off, every slot unequipped
    // and reset, the worn things deleted, the effects emptied, the pools raised to at least 5, a running
    // trade destroyed (its offer back to the backpack), the load recomputed and the own holder emptied.
    // The backpack stays.
    void ResetItems() override;
};
