#pragma once
// The attribute offset table: item modifiers name the creature value they change by an attribute index
// from 1 to 18 (1 maximum load, 2 and 3 walk and run speed, 4 to 8 the five armours, 9 to 18 the ten
// resistances and protections). The world logic fills the table once at its construction.
//
// The load and the speeds take a modifier into their item bonus (the load's bonus, the speeds' third
// field) and recompute their totals, so that a later recompute keeps it; the armours, resistances and
// protections take it into their items' field. Index 0 and indexes from 19 change nothing.

#include <cstdint>

class Model;
class WorldLogic;

constexpr int kAttributeIndexes = 19;

// Fills the table (the world logic's construction).
void initAttributeOffsetTable(WorldLogic* world);
// Empties the table again (the world logic's destruction).
void clearAttributeOffsetTable();
// Whether the table has been filled.
bool attributeOffsetTableReady();
// Adds amount to the value of the index (subtract with a negative amount); false when the index
// changes nothing or the table is not filled.
bool applyAttributeModifier(Model& model, int32_t index, float amount);
// The value an index designates, or null.
float* attributeField(Model& model, int32_t index);
