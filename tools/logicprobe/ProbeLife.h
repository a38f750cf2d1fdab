#pragma once
// The logic probe's commands on the client's local player (a PlayerClient of its own, id 65201):
//   client X Y Z                  the client's local player at the position
//   clientwalk VX VZ N SECONDS    N frame steps of the player walking at that velocity (units per second)
//   clientframes N SECONDS        N frame steps of the player (the game time advances)
//   clientprint                   its position, last valid position, velocity, heading and pools
//   blow ID HEIGHT                the creature faces the player 2 units away and its armed blow (a body
//                                 segment at that height, 3 units ahead) is tested against the player's
//                                 four body parts (feet, legs, torso, head); the parts struck are printed
//   clientdie                     the player's health falls to 0 and it dies
//   respawn                       the player is revived; what it came back with
//   clientgive PRESET THING       a thing of the preset into the player's backpack
//   clientwear THING              from the backpack into its slots
//   resetitems                    the server resets the player's things; what is left

#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class CreatureEffect;
class Model;
class OfflineWorld;
class PlayerClient;
class ProbeBodyMesh;

class ProbeLife {
public:
    ProbeLife(OfflineWorld& world, FILE* out);
    // The creatures given a stand-in mesh get theirs back before the meshes go.
    ~ProbeLife();
    ProbeLife(const ProbeLife&) = delete;
    ProbeLife& operator=(const ProbeLife&) = delete;

    // Runs one command; false when the command is not one of them or its arguments are bad.
    bool Run(const std::string& command, std::istream& words);

private:
    bool RunOnPlayer(const std::string& command, std::istream& words);
    void MakePlayer();
    void Frames(int count, float seconds, const D3DXVECTOR3* walk);
    void Print() const;
    bool Blow(int32_t id, float height);
    bool GiveAndWear(const std::string& command, std::istream& words);
    void PrintItems() const;
    bool HasBlade(const Model& model) const;

    OfflineWorld& m_World;
    FILE* m_pOut;
    std::unique_ptr<PlayerClient> m_pPlayer;
    std::unique_ptr<ProbeBodyMesh> m_pBody;
    std::vector<std::unique_ptr<CreatureEffect>> m_Spurts;
    std::vector<std::unique_ptr<ProbeBodyMesh>> m_Blades;
    std::vector<int32_t> m_Armed; // the creatures given a blade
};
