#pragma once
// The particle effects of the demo game directory: the emitter types' default textures (generated
// pictures under "Textures\", plain BMP for the ".bmp" names), the rain ("FXPresets\rain.pep") and the
// showcase's FX files ("FXPresets\showcase\": fire with its crackle companion, flare, fountain, the
// greeting flock, sparks, spiral and the orbiting swarm), and the crackle in the sound archive
// ("mfx\fire.wav").

#include <cstdint>
#include <string>
#include <vector>

struct DemoEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

// For "archive.dat": textures, FX files and their companions.
std::vector<DemoEntry> demoEffectEntries();
// For "sounds.dat".
std::vector<DemoEntry> demoEffectSounds();
