#pragma once
// The demo's structures as the server describes them: the shop and the tavern standing at their balls,
// in the sector contents packets (108) of the sectors that hold those balls.

#include "tools/gamedata/StructureRecords.h"

#include <cstdint>
#include <vector>

std::vector<structure::Record> demoStructures();
// One packet per sector holding a structure's ball, each with its structures and assignments.
std::vector<std::vector<uint8_t>> demoSectorPackets();
// The tavern's offer of the demo: room kinds 0 to 3 at rising prices.
structure::Offer demoTavernOffer();
