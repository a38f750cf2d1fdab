#pragma once
// CreatureMap: creatures by id (the player logic's map of every other creature).

#include "engine/SortedMap.h"

#include <cstdint>

class Model;

struct ModelIdKey {
    using Key = int32_t;
    static Key KeyOf(const Model& model);
    static bool Less(Key a, Key b) { return a < b; }
    static bool Equal(Key a, Key b) { return a == b; }
    static bool IsReserved(Key key) { return key == 0; }
    static constexpr bool RefusesReserved = false;
    static void ClearKey(Model& model);
};

using CreatureMap = SortedMap<Model, ModelIdKey>;
