#pragma once
// Writes a complete small game directory for the demo, the end-to-end tests and the start-up
// benchmark: the archives ("archive.dat" with the log-in background, the selection marker, the
// generated models (sword, humanoid, wolves) with their skeletons, animations, side files and
// textures, the particle textures, the effect meshes, the rain and the showcase's FX files; "cfx.dat"
// with the compound effects and the creatures' and the showcase's effect lists; "sounds.dat" with a
// tone, the fire's crackle and the compound effects' sounds), the shock wave's ring in
// "fxresource/msh", the two splash pictures, "config.ini",
// "connection.ini", the terrain map's three archives in "map", the music module in "profiles/ext",
// the game data ("logicinfo2.txt" and "data/profiles.dat", with the chat dictionaries), the empty
// "chat" directory and, when lame is installed, music tracks.

#include <string>

struct DemoOptions {
    std::string directory;   // created when missing
    std::string musicModule; // the built music module, copied to "profiles/ext/libbass.so"
    bool mp3 = true;         // encode the music tracks with lame when it is on the PATH
};

class DemoGameDirectory {
public:
    explicit DemoGameDirectory(DemoOptions options);
    // Writes every file; false (with a message on standard error) at the first failure.
    bool write();

private:
    std::string path(const char* name) const;
    bool writeGameArchive();
    bool writeEffectArchive();
    bool writeLooseEffectFiles();
    bool writeSoundArchive();
    bool writeSplashPictures();
    bool writeSettings();
    // "marker.txt": the models of the piles on the ground (DemoContent.h).
    bool writeMarkers();
    // "map/kgb.gm", ".gt" and ".gl": the generated terrain map.
    bool writeTerrainMap();
    bool writeShops();
    bool writeTimeSettings();
    bool copyMusicModule();
    void writeMusicTracks();

    DemoOptions m_Options;
};
