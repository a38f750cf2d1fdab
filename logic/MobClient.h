#pragma once
// MobClient: every creature the server reports (monsters and other players). It replays what the server
// says: each position record sets the position, velocity and heading, and queued moves run as action
// steps on the step timer. It can use every step that any skill grants.

#include "logic/Model.h"

class MobClient : public Model {
public:
    static constexpr int kRecordSize = 25;

    // Every skill definition at level 100 with its level and bonus steps.
    explicit MobClient(WorldLogic* owner);
    ~MobClient() override;

    // The 25-byte position record {position, velocity, heading byte x pi / 128}, then the motion update.
    // A record cut short changes nothing and fails the reader.
    void ProcessRecord(RecordReader& reader, float elapsed) override;
    // The step timer, the next queued move, the idle step, the motion update, falling and the frame step.
    void Step(float elapsed) override;
    void Render(float elapsed) override;
    // The held items again, only in combat mode.
    void RenderAttachments() override;
    // Runs the death step (416, or the default instance without it), then clears the death words and the
    // moves queued before the death.
    int Die() override;

private:
    void RunQueuedMove();
    void ShiftQueue();
};
