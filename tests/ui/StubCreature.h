#pragma once
// A creature of the game model with nothing but its id: no records, no steps, no drawing.

#include "logic/Model.h"

class StubCreature : public Model {
public:
    explicit StubCreature(int32_t id) : Model(nullptr, 0) { m_iId = id; }
    void ProcessRecord(RecordReader&, float) override {}
    void Step(float) override {}
    void Render(float) override {}
    int Die() override { return 0; }
};
