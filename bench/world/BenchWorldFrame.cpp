// The client's world frame on the null back end (its CPU side): the demo map and its plants opened and
// linked through the start-up hooks, the player logic logged in to the test server (scenario "basic",
// on the benchmark's own loopback block) and in the world as the autopilot brings it there, the game
// screens up (the UI manager in the game state with the demo's layouts: the computer panel with a wolf
// in its target view, the chat panel, the attack skills bar, the top bar), the showcase's view taking
// the local player to a fixed place and heading with every texture loaded, and renderFrame drawing the
// terrain, the plants and the screens, against a plain loop that draws the same vertex buffers, ranges
// and textures that one frame's call log lists and the same interface quads from memory (the same
// stream, texture and transform calls under one fixed state, begin, end and Present).

#include "bench/BenchDevice.h"
#include "client/AtmosphericsWiring.h"
#include "client/MapWiring.h"
#include "client/PlantsWiring.h"
#include "client/PlayerLogicWiring.h"
#include "client/Showcase.h"
#include "client/UiWiring.h"
#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFRenderTexture.h"
#include "engine/ArchiveFile.h"
#include "engine/DefaultStateBlock.h"
#include "engine/EngineGlobals.h"
#include "engine/FontCache.h"
#include "engine/Frame.h"
#include "engine/InputStep.h"
#include "engine/TextureManager.h"
#include "logic/LocalPlayer.h"
#include "models/StaticObject.h"
#include "net/PlayerLogic.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/net/PlayerLogicScene.h"
#include "tests/support/LoginServer.h"
#include "tools/demogen/DemoImages.h"
#include "tools/demogen/DemoStatsDescription.h"
#include "tools/demogen/UiPictures.h"
#include "tools/emfwriter/EMFWorldMap.h"
#include "tools/emfwriter/EMFWriter.h"
#include "tools/plants/DemoPlants.h"
#include "tools/skywriter/SkyWriter.h"
#include "tools/uilayout/DemoLayouts.h"
#include "ui/UI.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/PlantsMeshes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 100;
constexpr int kRounds = 3;
// The demo's map: 16 x 16 segments of 10 quads a side.
constexpr int kMapSegments = 16;
constexpr int kMapQuads = 10;
// The log-in's frames: steps of 33 ms of logic time as the end-to-end runs take them (the stages take
// some eight logic seconds), a short real pause after each for the server's answers.
constexpr float kLoginStep = 0.033f;
constexpr auto kLoginPause = std::chrono::milliseconds(2);
constexpr auto kLoginLimit = std::chrono::seconds(20);
// The autopilot's choice of the demo character at stage 4, again after each logic second there.
constexpr int32_t kChooseCharacterAction = 736;
constexpr int kChooseEvery = 30;
// The wolf in the computer panel's target view, and the world's ticks that bring it to the client.
constexpr int32_t kTargetWolf = 5001;
constexpr int kWorldTicks = 30;
// The game state's entry: a second of waiting before the game screens show (real time here).
constexpr auto kScreensLimit = std::chrono::seconds(10);

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// One draw of the frame's log, with the device objects it used (a draw from memory: no buffer).
struct Draw {
    IDirect3DVertexBuffer8* buffer;
    UINT stride;
    DWORD fvf;
    D3DPRIMITIVETYPE type;
    UINT startVertex;
    UINT primitives;
    IDirect3DTexture8* textures[2];
    UINT vertexCount;
    D3DMATRIX world, view, projection;
};

// The map's and the plant models' vertex buffers and textures by their back-end handles.
struct MapObjects {
    std::map<D3D8Handle, IDirect3DVertexBuffer8*> buffers;
    std::map<D3D8Handle, IDirect3DTexture8*> textures;
};

void addPlantObjects(MapObjects& objects) {
    for (const auto& kind : g_pPlantsMeshes->GetKinds()) {
        for (const auto& mesh : kind->meshes) {
            CStaticObject* model = mesh->model.get();
            if (model == nullptr || model->GetMainBuffer() == nullptr) {
                continue;
            }
            objects.buffers[model->GetMainBuffer()->backendBuffer()] = model->GetMainBuffer();
            for (int i = 0; i < model->GetMaterialCount(); ++i) {
                const MeshMaterial& material = model->GetMaterials()[i];
                if (material.pFirst && material.pFirst->pTexture) {
                    objects.textures[material.pFirst->pTexture->backendTexture()] = material.pFirst->pTexture;
                }
            }
        }
    }
}

// The interface's part of the demo archive: every layout compiled, every picture drawn, the stand-in
// picture, the statistics texts and the world map's tiles of the map.
bool interfaceEntries(Entries& entries) {
    entries = {{"Textures\\dummy.tga", encodeTga(dummyIconPicture())},
               {"ui\\statsdescription.txt", demoStatsDescription()}};
    std::string error;
    if (!uiPictureEntries(&entries, &error, UiStateMarkers::Omitted) ||
        !uilayout::compileDemoLayouts(&entries, &error)) {
        std::fprintf(stderr, "bench_world_frame_null: the demo's layouts and pictures: %s\n", error.c_str());
        return false;
    }
    for (auto& tile : emfWorldMapTiles(kMapSegments, kMapSegments)) {
        entries.push_back(std::move(tile));
    }
    return true;
}

// The demo's plants file beside the map, and its plant list and meshes with the interface's layouts
// and pictures in a game archive.
bool writePlants(const fs::path& dir, CArchiveFile& archive) {
    const std::vector<uint8_t> file = encodePlantsFile(demoPlantDensities(kMapSegments, kMapSegments));
    std::ofstream((dir / "map.xbm").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const std::string path = (dir / "archive.dat").string();
    CArchiveFile writer;
    if (!writer.Create(path.c_str(), 0)) {
        return false;
    }
    const std::string list = demoPlantsMeshesText();
    writer.Append("plantsmeshes.txt", list.data(), static_cast<uint32_t>(list.size()));
    for (const GeneratedFile& entry : makePlantMeshes()) {
        writer.Append(entry.name.c_str(), entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
    }
    Entries entries;
    if (!interfaceEntries(entries)) {
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    return writer.Finish() && archive.Open(path.c_str()) >= 0;
}

MapObjects mapObjects(const CGameMap& map) {
    MapObjects objects;
    for (CEMFSegment* segment : map.m_LoadedSegments) {
        if (auto* render = dynamic_cast<CEMFRenderSegment*>(segment); render && render->m_pVertexBuffer) {
            objects.buffers[render->m_pVertexBuffer->backendBuffer()] = render->m_pVertexBuffer;
        }
    }
    for (int i = 0; i < map.TextureCount(); ++i) {
        if (IDirect3DTexture8* texture = map.RenderTexture(i)->m_pTexture) {
            objects.textures[texture->backendTexture()] = texture;
        }
    }
    return objects;
}

// The plain loop's own textures for the interface's (the null back end draws nothing: 64 x 64 will do).
std::map<D3D8Handle, IDirect3DTexture8*> g_OwnTextures;

// The map's or a plant's texture of the handle; for any other, one of the plain loop's own.
IDirect3DTexture8* textureOf(const MapObjects& objects, D3D8Handle handle) {
    const auto found = objects.textures.find(handle);
    if (found != objects.textures.end() || handle == 0) {
        return found == objects.textures.end() ? nullptr : found->second;
    }
    IDirect3DTexture8*& own = g_OwnTextures[handle];
    if (own == nullptr) {
        g_D3DWrapper.m_pDevice->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own);
    }
    return own;
}

// The draws of one logged frame whose vertex buffer belongs to the map, and the draws from memory that
// are not indexed (the interface's quads); the others are counted.
std::vector<Draw> loggedDraws(D3D8NullBackend& backend, const MapObjects& objects, size_t& skipped,
                              size_t& fromMemory) {
    std::vector<Draw> draws;
    skipped = 0;
    fromMemory = 0;
    for (const D3D8NullCall* call : backend.callsOf(D3D8NullCall::Kind::Draw)) {
        const auto buffer = objects.buffers.find(call->handle);
        const bool memory = call->fromUserMemory && !call->indexed && call->stride != 0;
        if (!memory &&
            (call->fromUserMemory || call->indexed || buffer == objects.buffers.end() || call->stride == 0)) {
            ++skipped;
            continue;
        }
        fromMemory += memory ? 1 : 0;
        Draw draw{memory ? nullptr : buffer->second,
                  call->stride,
                  call->fvf,
                  call->type,
                  memory ? 0 : call->vertexOffset / call->stride,
                  call->primitiveCount,
                  {textureOf(objects, call->state.textures[0].texture),
                   textureOf(objects, call->state.textures[1].texture)},
                  call->vertexCount,
                  call->state.transforms[D3DTS_WORLD],
                  call->state.transforms[D3DTS_VIEW],
                  call->state.transforms[D3DTS_PROJECTION]};
        draws.push_back(draw);
    }
    return draws;
}

double secondsOf(void (*frame)(), int frames) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<Draw> g_Draws;
// The vertices of the draws from memory (zeros of the largest draw's size).
std::vector<uint8_t> g_MemoryVertices;

void worldFrame() {
    renderFrame();
}

void plainFrame() {
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2A3A5C, 1.0f, 0);
    for (const Draw& draw : g_Draws) {
        device->SetTransform(D3DTS_WORLD, &draw.world);
        device->SetTransform(D3DTS_VIEW, &draw.view);
        device->SetTransform(D3DTS_PROJECTION, &draw.projection);
        device->SetTexture(0, draw.textures[0]);
        device->SetTexture(1, draw.textures[1]);
        device->SetVertexShader(draw.fvf);
        if (draw.buffer == nullptr) {
            device->DrawPrimitiveUP(draw.type, draw.primitives, g_MemoryVertices.data(), draw.stride);
            continue;
        }
        device->SetStreamSource(0, draw.buffer, draw.stride);
        device->DrawPrimitive(draw.type, draw.startVertex, draw.primitives);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// As the autopilot does it: the log-in, the demo character chosen at stage 4, the player logic's frames
// until it is in the world (stage 0). False after the limit.
bool logIn() {
    loginPlayerLogic("demo", "demo");
    const Clock::time_point end = Clock::now() + kLoginLimit;
    int atStage4 = 0;
    while (g_iStartInforamtionsStatus != 0 && Clock::now() < end) {
        const bool choose = g_iStartInforamtionsStatus == 4 && atStage4++ % kChooseEvery == 0;
        stepPlayerLogic(kLoginStep, 0, 0, choose ? kChooseCharacterAction : 0, choose ? kDemoCharacterId : 0,
                        0, 0);
        std::this_thread::sleep_for(kLoginPause);
    }
    return g_iStartInforamtionsStatus == 0;
}

// The game screens as the game state's entry brings them up, with the wolf in the computer panel's
// target view once the world's ticks brought it. False when they did not come up in time.
bool gameScreensUp(testserver::TestServer& server) {
    Model* wolf = nullptr;
    for (int tick = 0; tick < kWorldTicks && wolf == nullptr; ++tick) {
        server.stepWorld();
        for (int i = 0; i < 10; ++i) {
            stepPlayerLogic(kLoginStep, 0, 0, 0, 0, 0, 0);
            std::this_thread::sleep_for(kLoginPause);
        }
        wolf = findPlayerLogicCreature(kTargetWolf);
    }
    g_bLoadAllMapTextures = 0;
    g_pUI->m_iSavedState = g_pUI->m_iState;
    g_pUI->m_iSavedSubState = g_pUI->m_iSubState;
    g_pUI->m_iState = kStateGame;
    g_pUI->m_iSubState = kSubStateEntry;
    const Clock::time_point end = Clock::now() + kScreensLimit;
    while (g_pUI->m_iSubState != kSubStateRunning && Clock::now() < end) {
        renderFrame();
    }
    if (wolf == nullptr || g_pUI->m_iSubState != kSubStateRunning || !g_pUI->m_bGameUiOn) {
        return false;
    }
    g_pUI->GetComputerModule()->ShowTargetView(wolf);
    return true;
}

} // namespace

int main() {
    setenv("VR_SHOWCASE", "1", 1);
    const fs::path dir = fs::temp_directory_path() / ("vr_bench_world_frame_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string base = (dir / "kgb.gm").string();
    EMFMapFiles map = emfGenerateMap(kMapSegments, kMapSegments, kMapQuads);
    for (auto& entry : skyArchiveEntries()) {
        map.textures.push_back(std::move(entry));
    }
    if (!emfWriteMap(base, map)) {
        std::fprintf(stderr, "bench_world_frame_null: cannot write the map\n");
        return 1;
    }
    IDirect3DDevice8* device = openBenchDevice("benchworldframe", "null");
    if (!device) {
        return 1;
    }
    g_pD3DDevice = device;
    g_iUIState = 0;
    // The demo's game data in a scratch game directory, the current one from here on.
    PlayerLogicScene scene("world_frame_bench");
    scene.Enter();
    std::unique_ptr<testserver::TestServer> server =
        startLoginServer("bench_world_frame_null", 1, dir / "words", "connection.ini");
    if (!server) {
        std::fprintf(stderr, "bench_world_frame_null: cannot start the test server\n");
        return 1;
    }
    StartupHooks startup;
    wireMapStartup(startup);
    wireAtmosphericsStartup(startup);
    wirePlayerLogicStartup(startup);
    if (startup.openMap(base.c_str()) != EMF_OK || !startup.createAtmospherics()) {
        std::fprintf(stderr, "bench_world_frame_null: cannot open the map\n");
        return 1;
    }
    startup.initWeather();
    startup.loadFogMap();
    startup.createPlayerLogic();
    startup.linkMapBoxes();
    CArchiveFile archive;
    if (!writePlants(dir, archive)) {
        std::fprintf(stderr, "bench_world_frame_null: cannot write the plants\n");
        return 1;
    }
    g_pGameArchive = &archive;
    g_pTextureManager = &g_TextureManager;
    wirePlantsStartup(startup);
    startup.initPlants((dir / "map.xbm").string().c_str());
    CFontCache fonts(device);
    g_pFontCache = &fonts;
    wireUserInterfaceStartup(startup);
    startup.createUserInterface(device, &g_TextureManager);
    wireUserInterfaceNetScreens();
    g_pUI->LoadScreens();
    FrameHooks frame;
    wireMapFrame(frame);
    wirePlantsFrame(frame);
    wireAtmosphericsFrame(frame);
    wirePlayerLogicFrame(frame);
    wireUserInterfaceFrame(frame);
    wireShowcase(frame);
    joinShowcaseFrame(frame);
    setFrameHooks(frame);
    InputHooks input;
    wireMapInput(input);
    wirePlayerLogicInput(input);
    wireShowcaseInput(input);
    joinShowcaseInput(input);
    setInputHooks(input);
    if (!logIn()) {
        std::fprintf(stderr, "bench_world_frame_null: the log-in did not reach the world (stage %d)\n",
                     g_iStartInforamtionsStatus);
        return 1;
    }
    showcaseView(400.0f, 200.0f, 0.0f);
    D3DXVECTOR3 player(0.0f, 0.0f, 0.0f);
    if (!localPlayerPosition(&player) || player.x != 400.0f || player.z != 200.0f ||
        frameHooks().localPlayer() != localPlayerSubject()) {
        std::fprintf(stderr, "bench_world_frame_null: the camera does not follow the local player there\n");
        return 1;
    }
    if (!gameScreensUp(*server)) {
        std::fprintf(stderr, "bench_world_frame_null: the game screens did not come up with the wolf\n");
        return 1;
    }

    // Settle the camera, then log one frame.
    secondsOf(worldFrame, 30);
    auto& backend = static_cast<D3D8NullBackend&>(device->backend());
    backend.clearLog();
    backend.setLogging(true);
    worldFrame();
    const int plantFaces = g_iDrawnFaces;
    size_t skipped = 0;
    size_t interfaceDraws = 0;
    MapObjects objects = mapObjects(*g_pGameMap);
    addPlantObjects(objects);
    g_Draws = loggedDraws(backend, objects, skipped, interfaceDraws);
    size_t memoryBytes = 0;
    for (const Draw& draw : g_Draws) {
        memoryBytes = std::max<size_t>(memoryBytes, static_cast<size_t>(draw.vertexCount) * draw.stride);
    }
    g_MemoryVertices.assign(memoryBytes, 0);
    backend.setLogging(false);
    backend.clearLog();

    double world = 1e30;
    double plain = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        world = std::min(world, secondsOf(worldFrame, kFrames));
        plain = std::min(plain, secondsOf(plainFrame, kFrames));
    }
    std::printf("world frame: %zu terrain and plant draws and %zu interface draws (%zu other draws not "
                "replayed; %d plant faces), %.3f ms a frame; plain draws %.3f ms a frame\n",
                g_Draws.size() - interfaceDraws, interfaceDraws, skipped, plantFaces,
                world * 1000.0 / kFrames, plain * 1000.0 / kFrames);
    std::printf("RATIO world_frame_null_vs_plain_draws %.2f target <= 2.0\n", world / plain);

    for (auto& [handle, texture] : g_OwnTextures) {
        if (texture != nullptr) {
            texture->Release();
        }
    }
    startup.destroyUserInterface();
    g_pFontCache = nullptr;
    startup.releasePlayerLogic();
    server->stop();
    startup.releasePlants();
    g_TextureManager.releaseAll();
    g_pTextureManager = nullptr;
    g_pGameArchive = nullptr;
    g_Atmospherics.Destroy();
    emfCloseMap();
    setFrameHooks(FrameHooks{});
    setInputHooks(InputHooks{});
    releaseDefaultStateBlock();
    g_pD3DDevice = nullptr;
    closeBenchDevice();
    scene.Leave();
    fs::remove_all(dir);
    return g_Draws.empty() || plantFaces == 0 || interfaceDraws == 0 ? 1 : 0;
}
