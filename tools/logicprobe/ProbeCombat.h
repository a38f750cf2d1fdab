#pragma once
// The logic probe's combat commands: stand-ins for what the probe has no real object of (a creature
// mesh with scripted animation lengths and release events, a held blade whose trail prints the colour a
// blow gives it, compound effects and effect presets that print what starts), and the state a fight
// leaves (weapon hit records, shots in flight, the condition of a thing).
//   mesh ID ANIM LENGTH [EVENT...]  the creature's stand-in mesh plays the animation for LENGTH ms with
//                                   release events at those ms
//   blade ID                        a blade in hand 1 whose trail prints its colour
//   cfx ID                          compound effects that print what starts on the creature
//   presets                         effect presets that print what starts on shots and creatures
//   hits ID                         the three weapon hit records
//   shots                           every shot in flight: position, velocity, life time, hits, launched
//   condition ID THING VALUE        the condition of a thing the creature wears or carries

#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <string>

class OfflineWorld;
class ProbeCreatureMesh;
class ProbeEffectPresets;
class ProbeHeldMesh;

class ProbeCombat {
public:
    ProbeCombat(OfflineWorld& world, FILE* out);
    // The creatures give back the stand-ins before they go.
    ~ProbeCombat();
    ProbeCombat(const ProbeCombat&) = delete;
    ProbeCombat& operator=(const ProbeCombat&) = delete;

    // Runs one combat command; false when the command is not one of them or its arguments are bad.
    bool Run(const std::string& command, std::istream& words);

private:
    bool RunOnCreature(const std::string& command, int id, std::istream& words);
    void PrintShots() const;

    OfflineWorld& m_World;
    FILE* m_pOut;
    std::map<int, std::unique_ptr<ProbeCreatureMesh>> m_Meshes;
    std::unique_ptr<ProbeHeldMesh> m_pBlade;
    std::unique_ptr<ProbeEffectPresets> m_pPresets;
};
