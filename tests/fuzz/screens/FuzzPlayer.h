#pragma once
// The local player of the screens' fuzz targets: a creature of the game model that does nothing of its
// own, holding only what a target gives it (its worn things, its room).

#include "logic/Model.h"

class FuzzPlayer : public Model {
public:
    FuzzPlayer() : Model(nullptr, 0) { m_iId = 65201; }
    void ProcessRecord(RecordReader&, float) override {}
    void Step(float) override {}
    void Render(float) override {}
    int Die() override { return 0; }
};
