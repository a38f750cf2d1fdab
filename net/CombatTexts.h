#pragma once
// CombatTexts: the chat lines of hits, kills and ranged shots, worded and coloured by the damage and
// ending in a seven-cell bar, and the display name of any character or creature id: a known
// character's stored name, else the race's or the creature preset's name of the creature with that id.

#include <cstddef>
#include <cstdint>

class RecordReader;
class WorldLogic;

class CombatTexts {
public:
    // Callers give at least this many bytes for a display name.
    static constexpr size_t kNameBuffer = 32;

    explicit CombatTexts(WorldLogic* logic);
    virtual ~CombatTexts() = default;

    // The display name into out (terminated within capacity); a creature's name gets a capital first
    // letter when capitalise is 1. Unknown ids give the empty text.
    void GetName(int32_t id, char* out, size_t capacity, int capitalise) const;
    // The display name in style 0 with the id; nothing for an unknown id.
    void ShowName(int32_t id, int capitalise) const;

    // Records 1, 2 and 3: the own player was hit, hit someone, or someone hit someone.
    void DamageTaken(int32_t attacker, float damage) const;
    void DamageDealt(int32_t target, float damage) const;
    void DamageOther(int32_t attacker, int32_t victim, float damage) const;
    // Records 7, 8 and 9: the line, then the victim dies (never the own player through a victim id).
    void KilledTarget(int32_t victim) const;
    void KilledBy(int32_t killer) const;
    void KilledOther(int32_t killer, int32_t victim) const;
    // Record 10, the reader on its type byte: acts only for type 10 and then moves the reader by 10.
    void ShotResult(RecordReader& reader) const;

    // The style and bar of a shot's damage byte: style 1 and no bar for 0.
    static int ShotStyle(int damage, char* bar, size_t capacity);

private:
    int32_t OwnId() const;

    WorldLogic* m_pLogic;
};

// The texts over the local player's world logic (the one the player logic will own).
CombatTexts combatTextsOfPlayer();
