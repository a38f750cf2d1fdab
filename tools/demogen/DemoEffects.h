#pragma once
// The particle effects of the demo game directory: the emitter types' default textures (generated
// pictures under "Textures\", plain BMP for the ".bmp" names), the effect meshes ("FXResource\msh\": the
// glow sphere's unit sphere and three debris shards), the rain ("FXPresets\rain.pep") and the
// showcase's FX files ("FXPresets\showcase\": fire with its crackle companion, flare, fountain, the
// greeting flock, sparks, spiral, the orbiting swarm, a glow sphere, a ring pair, a blood spurt,
// tumbling debris, a shock wave, lightning, a rope, a bolt, rising rings, ring-sector bursts and a
// trail), the shock wave's ring as a loose file of the mesh directory, and
// the crackle in the sound archive ("mfx\fire.wav").

#include "tools/fxwriter/FxWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct DemoEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The showcase FX file of that name ("fire" for "FXPresets\showcase\fire.pep"; "rain" the rain's); an
// empty file of type 0 for an unknown name.
FxFileDesc demoShowcaseEffectFile(const std::string& name);

// For "archive.dat": textures, FX files and their companions.
std::vector<DemoEntry> demoEffectEntries();
// Loose files of the game directory (paths with "/"): the shock wave's ring, and the effect presets
// ("fxpresets.txt" with the shared shot and the bolt shot) in the "FXDirectory" data directory.
std::vector<DemoEntry> demoEffectLooseFiles();
// For "sounds.dat".
std::vector<DemoEntry> demoEffectSounds();
