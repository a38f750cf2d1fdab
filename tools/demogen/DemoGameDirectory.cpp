/*
 * Builds a complete game directory for the demo: archives, loose effect files, the terrain map
 * with its shops, settings, markers and optional music. DemoGameDirectory::write() makes the base
 * directories, then runs the steps in a fixed chain that ends at the first failure. The archive
 * steps collect entries of name and bytes in memory from the generators and hand them to
 * writeArchive. The output paths come from path(), which sets a relative name under the directory
 * of the options. Music comes last and cannot make the run fail.
 */
#include "tools/demogen/DemoGameDirectory.h"

#include "engine/ArchiveFile.h"
#include "engine/GameDirectory.h"
#include "engine/JpegImage.h"
#include "sound/SoundSettings.h"
#include "tools/demogen/DemoBoneEffects.h"
#include "tools/demogen/DemoCompoundEffects.h"
#include "tools/demogen/DemoEffects.h"
#include "tools/demogen/DemoImages.h"
#include "tools/demogen/DemoSounds.h"
#include "tools/demogen/DemoStatsDescription.h"
#include "tools/demogen/UiPictures.h"
#include "tools/emfwriter/EMFWorldMap.h"
#include "tools/emfwriter/EMFWriter.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/models/ModelGen.h"
#include "tools/models/ProjectGen.h"
#include "tools/plants/DemoPlants.h"
#include "tools/shopwriter/HoloWriter.h"
#include "tools/shopwriter/ShopWriter.h"
#include "tools/skywriter/SkyWriter.h"
#include "tools/uilayout/DemoLayouts.h"
#include "tools/uilayout/MenuWriter.h"
#include "tools/weatherwriter/WeatherWriter.h"
#include "ui/ConfigIni.h"
#include "world/Atmospherics.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

// POSIX leaves this declaration to the program; encodeMp3 passes it on so that lame inherits the
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The demo terrain: 16 x 16 segments of 50 units, 10 x 10 quads each.
constexpr int kMapColumns = 16;
// With 50 units a segment the map is 16 x 50 = 800 units on each side. The world map's tiles, the
// lake's area, the plant densities and the terrain all take these two counts, so they agree on the
// size.
constexpr int kMapRows = 16;
// A quad is thus 50 / 10 = 5 units wide, and a side of the map has 16 x 10 = 160 of them.
constexpr int kMapQuads = 10;
// The weather map's edge in pixels.
constexpr uint32_t kWeatherMapSize = 64;
// Length of each rain loop.
constexpr int kRainLoopMilliseconds = 2000;

// Entries are appended in the order of the list, and nothing here looks for repeated names: a
// caller whose sources may overlap has to drop the duplicates first.
bool writeArchive(const std::string& path, const std::vector<DemoEntry>& items) {
    CArchiveFile archive;
    if (!archive.Create(path.c_str(), 0)) {
        std::fprintf(stderr, "demogen: cannot create %s\n", path.c_str());
        return false;
    }
    for (const DemoEntry& item : items) {
        // The length is passed as 32 bits, so an entry has to stay below 4 GiB. A negative result
        // means failure; zero and above are success.
        if (archive.Append(item.name.c_str(), item.bytes.data(), static_cast<uint32_t>(item.bytes.size())) <
            0) {
            std::fprintf(stderr, "demogen: cannot add %s to %s\n", item.name.c_str(), path.c_str());
            return false;
        }
    }
    // Appending everything is not enough: the archive counts as written only once Finish has
    // succeeded too.
    if (!archive.Finish()) {
        std::fprintf(stderr, "demogen: cannot finish %s\n", path.c_str());
        return false;
    }
    return true;
}

// Writes up to the terminating zero. Binary mode keeps each "\n" a single byte.
bool writeText(const std::string& path, const char* text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing before the test flushes the buffer, so a full disk shows in the stream's state as
    // well. A failed open sets the same state, and one check covers opening, writing and closing.
    out.close();
    if (!out) {
        std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Prints nothing on failure, unlike writeText; the callers report it with their own message. An
// empty vector gives an empty file.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool writeJpeg(const std::string& path, const DemoImage& image) {
    // The pixels are 24-bit with no padding between the rows, so a row takes width * 3 bytes: 300
    // for a picture 100 wide.
    if (!SaveJpegFrom24(path.c_str(), image.width, image.height, image.pixels.data(), image.width * 3, 90)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Runs lame on one file (no shell: the arguments are passed as they are); true when it succeeded.
bool encodeMp3(const std::string& wave, const std::string& mp3) {
    // argv needs writable characters, hence these own copies. The list must not change once the
    // pointers are taken, and has to live until the spawn call returns.
    std::vector<std::string> args = {"lame", "--quiet", "-b", "64", wave, mp3};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The argument list ends at a null pointer; without it the spawn would read past the last
    // argument.
    argv.push_back(nullptr);
    pid_t child = 0;
    // Looks lame up in PATH. The call returns the error number itself, so anything but zero means
    // that no child was started and there is nothing to wait for.
    if (posix_spawnp(&child, "lame", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // Blocks until lame ends. Success takes all three: this child was collected, it ended by
    // itself and not by a signal, and its exit code is 0. A child that could not execute the
    // program ends with 127 and so counts as a failure too.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

DemoGameDirectory::DemoGameDirectory(DemoOptions options) : m_Options(std::move(options)) {}

std::string DemoGameDirectory::path(const char* name) const {
    // An absolute name would replace the directory instead of being joined to it, so names have to
    // be relative.
    return (fs::path(m_Options.directory) / name).string();
}

bool DemoGameDirectory::write() {
    // "chat" receives the chat's suggest file and names-check list at exit.
    for (const char* directory : {"profiles/ext", "chat", "fxresource/msh"}) {
        std::error_code error;
        // Existing directories are no error, so the demo can be generated again over an earlier
        // run.
        fs::create_directories(path(directory), error);
        if (error) {
            std::fprintf(stderr, "demogen: cannot create %s: %s\n", path(directory).c_str(),
                         error.message().c_str());
            return false;
        }
    }
    // Each || stops the chain at the first step that returns false; files written before it stay
    // on disk. copyMusicModule relies on "profiles/ext" from the loop above.
    if (!writeGameArchive() || !writeEffectArchive() || !writeLooseEffectFiles() || !writeSoundArchive() ||
        !writeSplashPictures() || !writeSettings() || !writeMarkers() || !writeTerrainMap() ||
        !writeTimeSettings() || !copyMusicModule() || !writeDemoGameData(m_Options.directory)) {
        return false;
    }
    if (m_Options.mp3) {
        writeMusicTracks();
    }
    return true;
}

// The log-in background, the selection marker, the circle shadow, the stand-in icon, the generated models
// with their textures, the plant meshes and their list, the effects' files, the bone effects' arm and
// files, the menu file of the computer screen's tree, the statistics descriptions, and the interface
// pictures and layouts of data/ui, and the world map's tiles of the terrain map.
bool DemoGameDirectory::writeGameArchive() {
    std::vector<DemoEntry> entries = {{"util_textures\\login_back", encodeTga(loginBackPicture())},
                                      {"util_textures\\selection", encodeTga(selectionPicture())},
                                      {"util_textures\\shadow_circle", encodeTga(shadowCirclePicture())},
                                      {"Textures\\dummy.tga", encodeTga(dummyIconPicture())}};
    // The creature projects share their textures with the model set: each entry once.
    std::set<std::string> names;
    // The loop variable is a copy of each set, which is what lets the names and bytes be moved out
    // of it. For a name found in several sets the earliest set wins.
    for (std::vector<GeneratedFile> set : {makeModelSet(), makeProjectSet(), makePlantMeshes()}) {
        for (GeneratedFile& file : set) {
            // The set keeps its own copy of the name, so the move that follows does not disturb
            // it. A later file of the same name is dropped without comparing its bytes.
            if (names.insert(file.name).second) {
                entries.push_back({std::move(file.name), std::move(file.bytes)});
            }
        }
    }
    // From here on entries are added without a look at the names seen above, so new sources must
    // bring names of their own.
    for (std::vector<DemoEntry> set : {demoEffectEntries(), demoBoneEffectEntries()}) {
        for (DemoEntry& entry : set) {
            entries.push_back(std::move(entry));
        }
    }
    entries.push_back({"ui\\medic.uim", uilayout::demoMenuFile()});
    // The shops' hologram meshes, the projector's texture and the eleven hologram pictures.
    for (auto& [name, bytes] : holoArchiveEntries()) {
        entries.push_back({std::move(name), std::move(bytes)});
    }
    // Both calls add to this one list, the layouts after the pictures. If either fails, its text
    // is in the error and the archive is not even created.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> layouts;
    std::string error;
    if (!uiPictureEntries(&layouts, &error, UiStateMarkers::Omitted) ||
        !uilayout::compileDemoLayouts(&layouts, &error)) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return false;
    }
    for (auto& [name, bytes] : layouts) {
        entries.push_back({std::move(name), std::move(bytes)});
    }
    entries.push_back({"ui\\statsdescription.txt", demoStatsDescription()});
    for (auto& [name, bytes] : emfWorldMapTiles(kMapColumns, kMapRows)) {
        entries.push_back({std::move(name), std::move(bytes)});
    }
    const std::string plants = demoPlantsMeshesText();
    entries.push_back({"plantsmeshes.txt", std::vector<uint8_t>(plants.begin(), plants.end())});
    return writeArchive(path("archive.dat"), entries);
}

bool DemoGameDirectory::writeTerrainMap() {
    std::error_code error;
    fs::create_directories(path("map"), error);
    if (error) {
        std::fprintf(stderr, "demogen: cannot create %s: %s\n", path("map").c_str(), error.message().c_str());
        return false;
    }
    // The map is held in memory and completed below with the sky and the fog; changes made after
    // emfWriteMap would not reach the files.
    EMFMapFiles map = emfGenerateMap(kMapColumns, kMapRows, kMapQuads);
    // The sky's mesh and pictures live in the map's textures archive, where the atmospherics look.
    for (auto& entry : skyArchiveEntries()) {
        map.textures.push_back(std::move(entry));
    }
    // The weather map: fog colour and density over the whole map, densest over the lake.
    float lake[4];
    emfLakeArea(kMapColumns, kMapRows, lake);
    const EMFPicture fog = demoWeatherMap(kWeatherMapSize, map.header.fExtentX, map.header.fExtentZ, lake);
    for (auto& [name, bytes] : map.textures) {
        // Replaces the picture of the entry already in the list and adds none, so the map's list
        // of textures keeps its order and length.
        if (name == "util_textures\\fogmap") {
            bytes = encodeWeatherMapTga(fog, 32, false);
        }
    }
    // This file lies in the game directory itself, beside "map" and not in it.
    if (!writeBytes(path("map.xbm"), encodePlantsFile(demoPlantDensities(kMapColumns, kMapRows)))) {
        std::fprintf(stderr, "demogen: cannot write %s\n", path("map.xbm").c_str());
        return false;
    }
    // The shops come only after the map was written, and need the "map" directory created above.
    return emfWriteMap(path("map/kgb.gm"), map) && writeShops();
}

// "map\\kgb.shop": four kiosks around the town centre, three of them beside the town's balls with a
// hologram; "map\\kgb.sph": a sphere round each kiosk and one over the town.
bool DemoGameDirectory::writeShops() {
    // The order matters: it gives the kiosks the ids 1 to 4, and the last one is the kiosk without
    // a hologram.
    const demo::Place kiosks[] = {demo::kShopKioskPosition, demo::kTavernKioskPosition, demo::kKioskPosition,
                                  demo::kPlainKioskPosition};
    std::vector<ShopSource> shops;
    std::vector<SphereSource> spheres;
    int32_t id = 1;
    for (const demo::Place& at : kiosks) {
        // Standing on the lowest of its corners, so that no corner floats.
        float ground = emfHillHeight(at.x, at.z);
        // The corners lie 2.5 to either side, a square of 5 x 5. The centre's height is the
        // starting value and counts too: with 10 at the centre and corners of 9.5, 10.2, 9.8 and
        // 10.4 the kiosk stands at 9.5.
        for (float dx : {-2.5f, 2.5f}) {
            for (float dz : {-2.5f, 2.5f}) {
                ground = std::min(ground, emfHillHeight(at.x + dx, at.z + dz));
            }
        }
        // Compares addresses, not positions, so the loop variable must stay a reference: a copy
        // would never match, and the fourth kiosk would get a hologram as well.
        const bool hologram = &at != &kiosks[3];
        shops.push_back(kioskShop(at.x, ground, at.z, hologram));
        spheres.push_back({at.x, ground, at.z, 4.0f, id++, 0});
    }
    const demo::Place& town = demo::kTownCentre;
    // The id has moved on past the kiosks, so the town's sphere gets 5.
    spheres.push_back({town.x, emfHillHeight(town.x, town.z), town.z, 60.0f, id, 0});
    if (!writeShopsFile(path("map/kgb.shop"), shops) || !writeSpheresFile(path("map/kgb.sph"), spheres)) {
        std::fprintf(stderr, "demogen: cannot write the shops and spheres files\n");
        return false;
    }
    return true;
}

// "default.time": the demo's day of hourly keys and its six weather states.
bool DemoGameDirectory::writeTimeSettings() {
    Weather weather;
    setDemoWeather(weather);
    if (!weather.SaveTimeSettings(path("default.time").c_str())) {
        std::fprintf(stderr, "demogen: cannot write %s\n", path("default.time").c_str());
        return false;
    }
    return true;
}

bool DemoGameDirectory::writeEffectArchive() {
    return writeArchive(path("cfx.dat"), demoCompoundEffects());
}

bool DemoGameDirectory::writeLooseEffectFiles() {
    for (const DemoEntry& file : demoEffectLooseFiles()) {
        std::error_code error;
        // A directory that could not be made is not reported here; writing the file into it then
        // fails, and that ends the step.
        fs::create_directories(fs::path(path(file.name.c_str())).parent_path(), error);
        if (!writeBytes(path(file.name.c_str()), file.bytes)) {
            std::fprintf(stderr, "demogen: cannot write %s\n", path(file.name.c_str()).c_str());
            return false;
        }
    }
    return true;
}

bool DemoGameDirectory::writeSoundArchive() {
    std::vector<DemoEntry> entries = {{"tone.wav", makeToneWave(440.0, 500)}};
    // The rain loops of the atmospherics, the heaviest first.
    for (int loop = 0; loop < RAIN_LOOPS; ++loop) {
        // The strength runs against the index: with four loops the entries 0 to 3 would get 3, 2,
        // 1 and 0.
        entries.push_back(
            {Atmospherics::kRainEntries[loop], makeRainWave(RAIN_LOOPS - 1 - loop, kRainLoopMilliseconds)});
    }
    for (DemoEntry& entry : demoEffectSounds()) {
        entries.push_back(std::move(entry));
    }
    for (DemoEntry& entry : demoCompoundEffectSounds()) {
        entries.push_back(std::move(entry));
    }
    for (const ProjectSound& sound : projectSounds()) {
        entries.push_back({sound.entry, makeCreatureSoundWave(sound.file)});
    }
    return writeArchive(path("sounds.dat"), entries);
}

bool DemoGameDirectory::writeSplashPictures() {
    return writeJpeg(path("copyrights.jpg"), copyrightsPicture()) &&
           writeJpeg(path("velkari.jpg"), titlePicture());
}

// "config.ini" as the client writes it, with the demo's sound levels, and "connection.ini".
bool DemoGameDirectory::writeSettings() {
    // writeConfigIni takes no path, so the game directory has to be set in this global first, with
    // the closing slash. It stays set for the rest of the run.
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", m_Options.directory.c_str());
    // Has to come before the three levels below, which it would otherwise reset.
    restoreConfigDefaults();
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 80;
    g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME] = 90;
    g_aSoundSettings[SOUND_SETTING_FX_VOLUME] = 90;
    if (!writeConfigIni()) {
        std::fprintf(stderr, "demogen: cannot write %s\n", path("config.ini").c_str());
        return false;
    }
    return writeText(path("connection.ini"), "GameServer= 127.0.0.1\n"
                                             "UpdateHost= 127.0.0.1:2080\n");
}

// "marker.txt": the count, then the pile's and the corpse's model, one a line.
bool DemoGameDirectory::writeMarkers() {
    // The count is taken from the array that the loop walks, so it matches the number of lines
    // that follow when a model is added.
    std::string text = std::to_string(std::size(demo::kMarkerModels)) + "\n";
    for (const char* model : demo::kMarkerModels) {
        text += std::string(model) + "\n";
    }
    return writeText(path(demo::kMarkerFile), text.c_str());
}

bool DemoGameDirectory::copyMusicModule() {
    std::error_code error;
    // Without overwrite_existing a second run into the same directory would fail on the copy
    // already there.
    fs::copy_file(m_Options.musicModule, path("profiles/ext/libbass.so"),
                  fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "demogen: cannot copy the music module %s: %s\n", m_Options.musicModule.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

// Returns nothing on purpose of the chain in write(): a missing encoder costs the tracks, not the
// demo.
void DemoGameDirectory::writeMusicTracks() {
    struct Track {
        const char* name;
        double frequency;
    };
    constexpr Track kTracks[] = {{"Velkari_music_1.mp3", 220.0},  {"Velkari_music_2.mp3", 247.0},
                                 {"Velkari_music_3.mp3", 262.0},  {"Velkari_battle_1.mp3", 330.0},
                                 {"Velkari_battle_2.mp3", 349.0}, {"Velkari_battle_3.mp3", 392.0}};
    std::error_code error;
    fs::create_directories(path("music"), error);
    // One wave file serves all tracks in turn: each tone overwrites the last, and lame has
    // finished reading it by then because encodeMp3 waits.
    const std::string wave = path("music/tone.wav");
    for (const Track& track : kTracks) {
        if (!writeBytes(wave, makeToneWave(track.frequency, 4000)) ||
            !encodeMp3(wave, path("music/") + track.name)) {
            std::fprintf(stderr, "demogen: no music tracks (lame is missing or failed)\n");
            // The first failure ends the loop, so a missing lame gives one message instead of six;
            // tracks already encoded remain.
            break;
        }
    }
    // Reached after a break as well, so the temporary wave is removed either way. The error
    // argument keeps a failed removal from throwing.
    fs::remove(wave, error);
}
