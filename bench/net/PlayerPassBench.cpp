// The player logic's creature passes: 200 generated humanoids walking around the own player, drawn by
// PlayerLogic::Render (far to near, see-through factors, blended states and their restore, flashes,
// frame sounds, the drawn list, piles, the marker, then the held things), against a plain loop drawing
// the same creatures with Model::Render in the same order with fixed states and then their held
// things. GL back end offscreen (Mesa), every frame finished by a read-back; best of the rounds,
// the two sides taken in turn. The ratio is our time over the plain loop's.

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "client/LogicMeshes.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/Frustum.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "models/CpuCaps.h"
#include "net/PlayerLogic.h"
#include "platform/win/WinTestInput.h"
#include "tests/models/CreatureFixtures.h"
#include "tests/net/PlayerLogicScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kCreatures = 200;
constexpr int kRounds = 5;
constexpr int kFrames = 8;
constexpr float kFrameSeconds = 0.033f;

const D3DXVECTOR3 kEye(0.0f, 1.2f, -9.0f);
const D3DXVECTOR3 kAt(0.0f, 0.5f, 6.0f);
constexpr float kAspect = 4.0f / 3.0f;

// Two creatures close to the camera (seen through, blended, no depth writes), the others in ten rows
// of twenty, each row spread across most of the view's width at its depth.
D3DXVECTOR3 placeOf(int i) {
    if (i < 2) {
        return D3DXVECTOR3(i == 0 ? -0.6f : 0.6f, 0.0f, -7.0f);
    }
    const int row = (i - 2) / 20;
    const int column = (i - 2) % 20;
    const float z = -5.0f + static_cast<float>(row) * 1.5f;
    const float halfWidth = (z - kEye.z) * std::tan(D3DX_PI / 6) * kAspect * 0.75f;
    const float x = (static_cast<float>(column) / 19.0f * 2.0f - 1.0f) * halfWidth;
    return D3DXVECTOR3(x, 0.0f, z);
}

double secondsPerFrame(IDirect3DDevice8* device, const std::function<void()>& draw) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        draw();
        endBenchFrame(device);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

struct Crowd {
    std::vector<std::unique_ptr<ModelCreatureMesh>> meshes;
    std::vector<MobClient*> creatures;
};

// The creatures joined to the logic, each with its own humanoid walking.
bool makeCrowd(IDirect3DDevice8* device, PlayerLogic& logic, Crowd& crowd) {
    for (int i = 0; i < kCreatures; ++i) {
        std::unique_ptr<CCreatureObject> humanoid = assembleHumanoid(device);
        if (humanoid == nullptr) {
            std::printf("the humanoid does not load\n");
            return false;
        }
        crowd.meshes.push_back(std::make_unique<ModelCreatureMesh>(std::move(humanoid)));
        auto* creature = new MobClient(&logic);
        creature->m_iId = 100 + i;
        creature->SetType(1);
        creature->m_vPos = placeOf(i);
        creature->m_fAnimTime = static_cast<float>((i * 37) % 1000);
        creature->m_pMesh = crowd.meshes.back().get();
        logic.JoinModels(*creature);
        crowd.creatures.push_back(creature);
    }
    return true;
}

// The plain loop's order: the own player, then the creatures far to near.
std::vector<Model*> plainOrder(PlayerLogic& logic, const Crowd& crowd) {
    std::vector<Model*> order(crowd.creatures.begin(), crowd.creatures.end());
    const auto distance = [](const Model* m) {
        const D3DXVECTOR3 d = m->m_vPos - kEye;
        return D3DXVec3Length(&d);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Model* a, const Model* b) { return distance(a) > distance(b); });
    order.insert(order.begin(), logic.Player());
    return order;
}

void plainFrame(IDirect3DDevice8* device, const std::vector<Model*>& order) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    for (Model* model : order) {
        model->Render(kFrameSeconds);
    }
    for (Model* model : order) {
        model->RenderAttachments();
    }
}

void setView(IDirect3DDevice8* device) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &kEye, &kAt, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, kAspect, 0.1f, 50.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    g_vEyePosition = kEye;
    const D3DXMATRIX viewProjection = view * projection;
    g_Frustum.Update(viewProjection);
}

struct Result {
    double ours = 1e9;
    double plain = 1e9;
    int drawn = 0;
};

Result measure(IDirect3DDevice8* device) {
    Result result;
    PlayerLogicScene scene("player_pass_bench");
    scene.Enter();
    {
        PlayerLogic logic;
        logic.Player()->m_vPos = D3DXVECTOR3(0.0f, 0.0f, -7.5f);
        Crowd crowd;
        if (makeCrowd(device, logic, crowd)) {
            setView(device);
            const std::vector<Model*> order = plainOrder(logic, crowd);
            for (int round = 0; round < kRounds; ++round) {
                result.ours =
                    std::min(result.ours, secondsPerFrame(device, [&] { logic.Render(kFrameSeconds); }));
                result.plain =
                    std::min(result.plain, secondsPerFrame(device, [&] { plainFrame(device, order); }));
            }
            result.drawn = logic.RenderAttachments();
        }
        for (MobClient* creature : crowd.creatures) {
            creature->m_pMesh = nullptr;
        }
    }
    scene.Leave();
    return result;
}

} // namespace

int main() {
    detectProcessorFeatures();
    ModelSetArchive archive;
    if (!archive.ok()) {
        std::printf("no model archive\n");
        return 1;
    }
    useGLBenchBackend();
    IDirect3DDevice8* device = openBenchDevice("playerpassbench", "gl");
    if (device == nullptr) {
        return 1;
    }
    g_pD3DDevice = device;
    g_Camera.m_fCloseUpBlend = 0.0f;
    const Result result = measure(device);
    g_TextureManager.releaseAll();
    g_pD3DDevice = nullptr;
    closeBenchDevice();
    winShutdown();
    if (result.drawn == 0) {
        std::printf("no creature drawn\n");
        return 1;
    }
    std::printf("gl %d creatures (%d drawn): pass %8.3f ms a frame, plain loop %8.3f ms\n", kCreatures,
                result.drawn, result.ours * 1e3, result.plain * 1e3);
    std::printf("RATIO player_pass_vs_plain_draw %.2f target <= 1.2\n", result.ours / result.plain);
    return 0;
}
