#pragma once
// CSlots: a creature's 53 equipment slots. A slot holds 0 (empty), 1 (blocked: it cannot hold
// anything) or the thing in it; one thing may fill several slots. Slots 0 to 9 are the body, 10 and 11
// the hands, 12 to 17 the belt, 18 to 52 further slots; preset slot 100 means the backpack.
//
// Besides the slots themselves this keeps the creature's equipment effects and the weapons drawn in its
// hands in step with what it wears: the effect entries of worn things, the weapon-change marks that
// the weapon-change step settles, and the held-item records and meshes of the three hand bones.

#include <cstdint>

class Model;
class Thing;
class ThingPreset;

class CSlots {
public:
    static constexpr int kCount = 53;
    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kBlocked = 1;
    static constexpr int kFirstHand = 10;
    static constexpr int kSecondHand = 11;
    static constexpr int kFirstBelt = 12;
    static constexpr int kFirstDirectSlot = 28; // slots from here are reached only by asking for them
    static constexpr int kBackpack = 100;
    static constexpr int kNoHand = -1;

    // Slot-mask bits of a preset.
    static constexpr uint32_t kMaskHand10 = 0x400;
    static constexpr uint32_t kMaskHand11 = 0x800;
    static constexpr uint32_t kMaskTwoHanded = 0x1000;
    static constexpr uint32_t kMaskHandGear = 0x30; // bits 4 and 5: worn on the hand, not held

    // The thing in a slot; null for an empty, blocked or out-of-range slot.
    Thing* At(int slot) const {
        if (slot < 0 || slot >= kCount || m_aSlots[slot] <= kBlocked) {
            return nullptr;
        }
        return reinterpret_cast<Thing*>(m_aSlots[slot]);
    }

    // Every slot takes its race default (free, or blocked for a non-zero default); free without a race.
    void FillFromRace(Model& model);
    // Every slot holding a thing takes its race default; the things are not taken off.
    void ResetThingSlots(Model& model);
    // Every empty or blocked slot takes its race default.
    void ResetFreeSlots(Model& model);
    // Takes the thing in the slot off (Remove), then blocks the slot, or gives it its race default.
    void Block(Model& model, int slot);
    void Unblock(Model& model, int slot);

    // 0 when the thing may go into its slots for the asked-for slot, 1 when one of them is blocked
    // (also for a slot outside 0 to 52), 2 when a fixed thing is in the way.
    int CanPut(Model& model, const Thing& thing, int slot) const;
    // Puts the thing into its slots, taking off what was there, and adds its effects; 0. Call CanPut
    // first: blocked slots are not tested here.
    int Put(Model& model, Thing& thing, int slot);
    // Takes the thing off and re-tests what is worn; nothing for a fixed thing.
    void Remove(Model& model, Thing& thing);
    // Takes the thing off without re-testing: every slot holding it is emptied and a worn thing moves
    // to the backpack, unequipped, with its effects removed. Nothing for a fixed thing.
    void TakeOff(Model& model, Thing& thing);
    // Equips every worn thing, then unequips those whose requirements fail until none fails: 0 when
    // settled, 20 when it stopped after 20 passes.
    int Revalidate(Model& model);
    // Equip or Unequip every worn thing in id order; EquipAll then chooses the fighting skill.
    void EquipAll(Model& model);
    void UnequipAll(Model& model);
    // Grants the fighting skill that the weapons in the two hands call for.
    void ChooseFightingSkill(Model& model);

    // The effects of a preset on the creature (class-tested when added, not when removed).
    void AddThingEffects(Model& model, const ThingPreset& preset);
    void RemoveThingEffects(Model& model, ThingPreset& preset, int hand);
    // The held weapons drawn in the hands (while in combat) and the hand gear's effects.
    void AttachHeldEffects(Model& model, const ThingPreset& preset, int hand);
    void DetachHeldEffects(Model& model, const ThingPreset& preset, int hand);
    void RemoveHandEffects(Model& model, const ThingPreset& preset);

    uintptr_t m_aSlots[kCount] = {};
    int32_t m_iSpare = 0;

private:
    // The fixed-thing and blocked test of one slot: 0, 1 blocked, 2 fixed.
    int TestSlot(int slot) const;
    // Takes the occupant of a slot off, then stores the thing there.
    void Replace(Model& model, Thing& thing, int slot);
    // Whether the slot holds a thing of this preset.
    bool HoldsPreset(int slot, const ThingPreset& preset) const;
    void AttachHeldItem(Model& model, int record, const int32_t (&values)[4], int32_t meshId);
    void ClearHeldItem(Model& model, int record);
};
