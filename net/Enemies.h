#pragma once
// CEnemies: the players that count as a creature's enemies, each with a countdown and a level 1 to 3.
// Created and deleted with each creature; nothing in the client adds to it. Its lines go to the
// standard output.

#include <cstdint>
#include <map>

class Model;

class CEnemies {
public:
    struct Enemy {
        float timeLeft = kStartTime;
        int32_t playerId = 0;
        int32_t level = 1;
    };
    static constexpr float kStartTime = 30.0f;

    explicit CEnemies(Model* model) : m_pModel(model) {}
    // "Gracz %d przestal byc wrogiem\n" for every entry and for the empty entry (player 0).
    virtual ~CEnemies();

    // A value of 0 or less is returned unchanged; otherwise the player becomes an enemy (level 1), 5
    // raises level 1 to 2 (and gives 10 above level 2), 50 raises the level up to 3; the value is
    // returned after "Zostales wrogiem %d na poziomie %d\n".
    int Add(int32_t playerId, int value);
    // 0 for an enemy (after "Uderzyles swojego wroga %d\n"), else the value.
    int IsEnemy(int32_t playerId, int value) const;
    // Every countdown falls by 3; enemies below 0 leave with the line of the destructor.
    void Tick();

    Model* GetModel() const { return m_pModel; }
    int Count() const { return static_cast<int>(m_Enemies.size()); }
    const Enemy* Find(int32_t playerId) const;

private:
    Model* m_pModel;
    std::map<int32_t, Enemy> m_Enemies;
};
