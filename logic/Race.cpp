#include "logic/Race.h"

Race* g_apRaces[Race::kCount] = {};

Race* raceOfType(int32_t type) {
    return type >= 0 && type < Race::kCount ? g_apRaces[type] : nullptr;
}
