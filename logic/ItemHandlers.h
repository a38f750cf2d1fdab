#pragma once
// The item handlers: equipping a carried thing and taking a worn one off (each asks the server and
// lets the weapon-change step show the hands), leaving a structure, drinking a healing thing from the
// belt or giving one to another creature, the health, fame and experience steps, and the on-equip
// steps that switch the world-map features and the effect-value window of the screens.

#include <cstdint>

class ActionStep;
class ActionSubject;
class Model;
class RecordReader;
class Thing;

// Steps these handlers queue or request.
constexpr int32_t kStepWeaponChange = 7600;
constexpr int32_t kStepApproachGiving = 464;
constexpr int kEquipRequest = 53;
constexpr int kUnequipRequest = 54;
constexpr int kStructureRequest = 52;

// Sets the handler entries of the item family.
void RegisterItemHandlers();

// The first consumable healing thing on the belt (slots 12 to 27, in order) and its slot; null when
// there is none.
Thing* findHealingThing(Model& model, int* slot);
