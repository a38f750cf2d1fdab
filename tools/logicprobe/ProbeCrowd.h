#pragma once
// The logic probe's client-creature commands (see ProbeScript.h): a crowd of other creatures replaying
// queued moves around the local player, the local player's death with its experience penalty, and piles
// of things in the world.

#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class ItemHolder;
class MobClient;
class OfflineWorld;
class PlayerClient;
class Thing;

class ProbeCrowd {
public:
    explicit ProbeCrowd(OfflineWorld& world, FILE* out);
    // The piles leave the world's holder map before they go; the piles go before their things.
    ~ProbeCrowd();
    ProbeCrowd(const ProbeCrowd&) = delete;
    ProbeCrowd& operator=(const ProbeCrowd&) = delete;

    // Runs one crowd command; false when the command is not one of them or its arguments are bad.
    bool Run(const std::string& command, std::istream& words);

private:
    void RunCrowd(int count, float seconds);
    void Die(float level, int32_t total, int32_t left);
    bool AddPile(std::istream& words);

    OfflineWorld& m_World;
    FILE* m_pOut;
    std::vector<std::unique_ptr<MobClient>> m_Crowd;
    std::unique_ptr<PlayerClient> m_pPlayer;
    std::vector<std::unique_ptr<Thing>> m_Things; // in the piles, which do not own them
    std::vector<std::unique_ptr<ItemHolder>> m_Piles;
};
