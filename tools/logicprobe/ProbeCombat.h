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
//   body ID                         the stand-in mesh gets a torso, a right arm (slots 2 and 10) and its
//                                   hand (slot 11) as body parts, each with a spurt and a break effect
//                                   on its bone that print when they start; the creature's effect lists
//                                   are made anew from them (its compound effects too: cfx after it)
//   partstate ID MASK               the server's part-state mask; then the parts' state, hidden mesh
//                                   parts, health regeneration base and slots 2, 10 and 11
//   ownpart ID PART                 the local player's part breaks; the same print
//   spurt ID PART                   a hit's spurt on the part; the same print

#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Model;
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
    // The creature's stand-in mesh, made and given to it when it has none.
    ProbeCreatureMesh& MeshOf(Model& model);
    void GiveBody(Model& model);
    void PrintParts(const Model& model) const;

    OfflineWorld& m_World;
    FILE* m_pOut;
    std::map<int, std::unique_ptr<ProbeCreatureMesh>> m_Meshes;
    std::unique_ptr<ProbeHeldMesh> m_pBlade;
    std::unique_ptr<ProbeEffectPresets> m_pPresets;
};
