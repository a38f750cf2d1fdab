// The particle manager's frame (one Update and one Render) with 20,000 live fire, flare and snow
// particles (two textures, mixed blends, both particle lists, sort interval 3) against the same
// particles in a plain array, stepped with the same arithmetic and drawn by a hand-written loop of the
// same device calls (blend states, texture, world transform, one 4-vertex strip each): on the null
// back end (the CPU cost) and on the GL back end offscreen with 5,000 particles, every frame finished
// by a read-back. Then the sorted list sorted again while in order, against std::sort of its keys.

#include "bench/BenchDevice.h"
#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/EngineGlobals.h"
#include "engine/TextureManager.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxFlareEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxParticle.h"
#include "fx/FxSettings.h"
#include "fx/FxShapes.h"
#include "fx/FxSnowEmitter.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"
#include "platform/sys/CrtRand.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One timed round is 40 frames and yields their mean. measure keeps the fastest of three rounds,
// so a round disturbed by other work on the machine does not count.
constexpr int kFrames = 40;
constexpr int kRounds = 3;

// Builds an uncompressed 32-bit TGA of 32 x 32 pixels: an 18-byte header and 1024 pixels of 4
// bytes, 4114 bytes in all. The size fields are little-endian pairs, and their high bytes stay 0
// because 32 fits in the low ones. The cast of i wraps at 256, so the pattern repeats after 8
// rows.
std::vector<uint8_t> makeTga(uint8_t shade) {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 32;
    tga[14] = 32;
    tga[16] = 32;
    for (int i = 0; i < 32 * 32; ++i) {
        tga.insert(tga.end(), {shade, static_cast<uint8_t>(i), 0x80, 0xFF});
    }
    return tga;
}

// This manager, with the sort reachable from outside.
class BenchManager : public FxManager {
public:
    using FxParticleSystem::SortParticles;
};

// What the hand-written loop keeps of an emitter and of a particle.
struct RefEmitter {
    float timeStep;
    D3DXVECTOR3 damping, accelerationDamping;
    DWORD source, destination, blending, depthWrite;
    // Borrowed from the emitter without a reference of its own, so the emitters have to stay alive
    // until the last reference frame is drawn.
    IDirect3DTexture8* texture;
    int alphaMode;
    D3DXMATRIX facing;
};

struct RefParticle {
    D3DXVECTOR3 position, velocity, acceleration, rotation, rotationSpeed;
    float life, inverseLifetime, size;
    D3DCOLOR colour;
    // Index into Scene::emitters (0 fire, 1 flare, 2 snow). An index, so it stays right when the
    // particle array is sorted.
    int emitter;
};

// One complete set of particles in both forms, the manager's lists and the plain arrays. fill
// hands the manager the addresses of view, eye and lookAt, so a Scene should stay where it was
// built while its manager is in use.
struct Scene {
    BenchManager manager;
    std::vector<RefEmitter> emitters;
    std::vector<RefParticle> particles;
    D3DXVECTOR3 eye{0.0f, 5.0f, -30.0f};
    D3DXVECTOR3 lookAt{0.0f, 0.0f, 0.0f};
    D3DXMATRIX view;
};

// Three emitters made by the factories, filled to the count, then emitting no more.
void fill(Scene& scene, IDirect3DDevice8*& device, int count) {
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&scene.view, &scene.eye, &scene.lookAt, &up);
    // The device goes in as the address of the caller's pointer, which is why fill takes that
    // pointer by reference and not by value.
    scene.manager.SetResourcePaths(&device, &scene.view, nullptr, &scene.eye, &scene.lookAt);
    FxFireEmitter* fire = scene.manager.CreateFireEmitter();
    fire->m_fRangeMaximum = 8.0f;
    FxFlareEmitter* flare = scene.manager.CreateFlareEmitter();
    flare->setTexture("b.tga");
    flare->setBlendKind(0);
    flare->m_bSortable = 0;
    flare->m_fVelocitySpread = 1.0f;
    flare->m_vVelocity = D3DXVECTOR3(0.0f, 0.1f, 0.0f);
    FxSnowEmitter* snow = scene.manager.CreateSnowEmitter();
    snow->setTexture("a.tga");
    FxEmitter* all[] = {fire, flare, snow};
    for (FxEmitter* emitter : all) {
        // The long lifetime and the zero emission count go in before Start, so the population
        // comes from the EmitParticle calls below and holds steady through the timed frames.
        emitter->m_fParticleLifetime = 1e9f;
        emitter->m_iParticlesPerEmission = 0;
        emitter->Start();
        // The division rounds down: a count of 20000 gives 6666 particles an emitter, 19998
        // together.
        for (int i = 0; i < count / 3; ++i) {
            emitter->EmitParticle();
        }
    }
    // The hand-written copies.
    for (FxEmitter* emitter : all) {
        // Copied after Start and the emission, in the order of the array above. The particle
        // indices computed below rely on that order.
        scene.emitters.push_back(RefEmitter{
            emitter->m_fTimeStep, emitter->m_vVelocityDamping, emitter->m_vAccelerationDamping,
            static_cast<DWORD>(emitter->m_iSourceBlend), static_cast<DWORD>(emitter->m_iDestinationBlend),
            static_cast<DWORD>(emitter->m_bAlphaBlending),
            static_cast<DWORD>(emitter->m_bDepthWriteWhenBlending), emitter->m_pTexture,
            emitter->m_iAlphaMode, emitter->m_matFacing});
    }
    // Both lists go into one array, the sorted list first. The copies are taken before any Update,
    // so they hold the state the manager's own particles start from.
    for (FxList<FxParticle>* list : {&scene.manager.m_SortedParticles, &scene.manager.m_UnsortedParticles}) {
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            const FxParticle* p = node->value;
            const int index = p->m_pEmitter == fire ? 0 : p->m_pEmitter == flare ? 1 : 2;
            scene.particles.push_back(RefParticle{p->m_vPosition, p->m_vVelocity, p->m_vAcceleration,
                                                  p->m_vRotation, p->m_vRotationSpeed, p->m_fLife,
                                                  p->m_fInverseLifetime, p->m_fSize, p->m_dwColor, index});
        }
    }
}

// The particle step and the drawing, written out for the three emitters' settings.
void referenceFrame(Scene& scene, IDirect3DDevice8* device, FxVertex (&quad)[4], int frame) {
    // Stands for the 1.0 that the manager's side passes to Update; the two have to change
    // together.
    const float f = 1.0f;
    for (RefParticle& p : scene.particles) {
        const RefEmitter& e = scene.emitters[p.emitter];
        const float s = f * e.timeStep;
        p.life -= f * s;
        // The position moves by the old velocity before the acceleration changes it, and damping
        // comes last. Another order would give other paths. The damping factors apply once a frame
        // and are not scaled by the time step.
        p.position += s * p.velocity;
        p.velocity += s * p.acceleration;
        p.velocity.x *= e.damping.x;
        p.velocity.y *= e.damping.y;
        p.velocity.z *= e.damping.z;
        p.acceleration.x *= e.accelerationDamping.x;
        p.acceleration.y *= e.accelerationDamping.y;
        p.acceleration.z *= e.accelerationDamping.z;
        p.rotation += s * p.rotationSpeed;
    }
    const D3DXVECTOR3 d = scene.lookAt - scene.eye;
    // The angles that turn a quad towards the camera. With the Scene's default eye and target, d
    // is (0, -5, 30): yaw is atan(0) - pi = -pi, and pitch is asin(-5 / 30.41), about -0.165
    // radians. The division needs a view direction with a z part other than 0.
    const float yaw = std::atan(d.x / d.z) - static_cast<float>(M_PI);
    const float pitch = std::asin(d.y / D3DXVec3Length(&d));
    D3DXMATRIX aboutX, aboutY, facing;
    D3DXMatrixRotationX(&aboutX, pitch);
    D3DXMatrixRotationY(&aboutY, yaw);
    // D3DX multiplies row vectors from the left, so the pitch is applied first and the yaw after
    // it.
    D3DXMatrixMultiply(&facing, &aboutX, &aboutY);
    // measure passes frame + 1, so the numbers run from 1 to 40 and a round sorts 13 times, at 3,
    // 6 and so on up to 39.
    if (frame % 3 == 0) {
        // Far particles come first, as blending needs. The key is the negated depth along the view
        // direction: for d = (0, -5, 30) a particle at z = 10 has the key -300 and goes before one
        // at the origin with 0. The sort is stable, so equal depths keep their order from frame to
        // frame.
        std::stable_sort(scene.particles.begin(), scene.particles.end(),
                         [&](const RefParticle& a, const RefParticle& b) {
                             return -D3DXVec3Dot(&d, &a.position) < -D3DXVec3Dot(&d, &b.position);
                         });
    }
    device->SetTransform(D3DTS_VIEW, &scene.view);
    for (const RefParticle& p : scene.particles) {
        const RefEmitter& e = scene.emitters[p.emitter];
        // Set again for every particle even when the emitter is the same as before, so the loop
        // makes no saving on state changes by batching.
        device->SetRenderState(D3DRS_SRCBLEND, e.source);
        device->SetRenderState(D3DRS_DESTBLEND, e.destination);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, e.blending);
        device->SetRenderState(D3DRS_ZWRITEENABLE, e.depthWrite);
        device->SetTexture(0, e.texture);
        const float t = p.life * p.inverseLifetime;
        // Mode 1 fades in proportion to the life left. Any other mode peaks at half life and
        // reaches 0 at both ends: t = 0.25 gives (1 - 0.5) * 255 = 127.5, cut to 127.
        const float alpha = e.alphaMode == 1 ? t * 255.0f : (1.0f - 2.0f * std::fabs(t - 0.5f)) * 255.0f;
        // The clamp comes before the cast because a negative or too large alpha would not fit the
        // top byte. The particle's own alpha is dropped and its RGB kept.
        const D3DCOLOR colour =
            static_cast<DWORD>(std::clamp(alpha, 0.0f, 255.0f)) << 24 | (p.colour & 0xFFFFFF);
        D3DXMATRIX roll, world;
        D3DXMatrixRotationZ(&roll, p.rotation.z);
        // The roll turns the quad in its own plane before it is turned to the camera; the other
        // way round it would spin about the world's Z axis.
        D3DXMatrixMultiply(&world, &roll, &facing);
        // Both factors are pure rotations, so the translation row is still zero and can simply be
        // written over.
        world._41 = p.position.x;
        world._42 = p.position.y;
        world._43 = p.position.z;
        device->SetTransform(D3DTS_WORLD, &world);
        // Half the side of the quad: a size of 5 gives a = 0.5 and a quad one unit wide.
        const float a = p.size * 0.1f;
        // The corners run top left, top right, bottom left, bottom right, the strip order that
        // makes two triangles. The texture coordinates set up in measure follow the same order.
        const float xs[4] = {-a, a, -a, a};
        const float ys[4] = {a, a, -a, -a};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = xs[i];
            quad[i].y = ys[i];
            quad[i].colour = colour;
        }
        device->SetVertexShader(FX_VERTEX_FVF);
        // The call takes the vertices from memory directly, so the same four can be refilled for
        // the next particle. Their z and texture coordinates are left as measure set them.
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(FxVertex));
    }
}

// Returns the mean seconds of a frame. The clear, the Present and the wait are inside the clock
// for both contenders, so their shared cost pulls the ratio towards 1.
template <typename Frame> double secondsPerFrame(IDirect3DDevice8* device, Frame frame) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        frame(i);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        waitForFrame(device);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
}

// The zeros mean that no device could be opened; main tests for them before it divides.
struct Result {
    double frame = 0.0;
    double reference = 0.0;
};

Result measure(const char* backendName, int count) {
    IDirect3DDevice8* device = openBenchDevice("particlebench", backendName);
    if (!device) {
        return Result{};
    }
    // Large starting values, so that the first round replaces them through std::min.
    Result result{1e9, 1e9};
    {
        // The inner block ends the life of both scenes before the textures are released and the
        // device is closed.
        Scene ours;
        fill(ours, device, count);
        Scene reference;
        fill(reference, device, count);
        // The last two numbers are the texture corner; position and colour are filled in for each
        // particle by referenceFrame.
        FxVertex quad[4] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1}};
        for (int round = 0; round < kRounds; ++round) {
            result.frame = std::min(result.frame, secondsPerFrame(device, [&](int) {
                                        ours.manager.Update(1.0);
                                        ours.manager.Render();
                                    }));
            result.reference = std::min(result.reference, secondsPerFrame(device, [&](int frame) {
                                            referenceFrame(reference, device, quad, frame + 1);
                                        }));
        }
        std::printf("%-5s %d particles: manager %8.2f ms, hand-written %8.2f ms a frame\n", backendName,
                    count, result.frame * 1e3, result.reference * 1e3);
        // The emitters go before the textures they use, and the textures before the device that
        // made them.
        ours.manager.ReleaseAllEmitters();
        reference.manager.ReleaseAllEmitters();
    }
    g_TextureManager.releaseAll();
    closeBenchDevice();
    return result;
}

// Sorting the in-order sorted list of 20,000 particles against std::sort of the same keys.
double sortRatio() {
    IDirect3DDevice8* none = nullptr;
    Scene scene;
    // 10000 particles an emitter. The flares are marked not sortable, which leaves the 20000 of
    // fire and snow in the sorted list.
    fill(scene, none, 30000);
    scene.manager.Render();
    // A global that is not put back, so this function has to run after both measure calls.
    g_iFxSortInterval = 0;
    for (auto* node = scene.manager.m_SortedParticles.Head(); node != nullptr; node = node->next) {
        node->value->m_fDepthKey = -D3DXVec3Dot(&scene.lookAt, &node->value->m_vPosition);
    }
    scene.manager.SortParticles();
    // Taken after the sort above, so std::sort also gets keys that are already in order.
    std::vector<float> keys;
    for (auto* node = scene.manager.m_SortedParticles.Head(); node != nullptr; node = node->next) {
        keys.push_back(node->value->m_fDepthKey);
    }
    constexpr int kSorts = 200;
    double ours = 1e9;
    double reference = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        // 200 sorts to a timing, as one alone is short against the clock's overhead. The count
        // cancels out in the returned ratio.
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kSorts; ++i) {
            scene.manager.SortParticles();
        }
        ours = std::min(ours, std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        for (int i = 0; i < kSorts; ++i) {
            std::sort(keys.begin(), keys.end());
        }
        reference = std::min(reference, std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("sort of %zu in-order particles %.1f us, std::sort of the keys %.1f us\n", keys.size(),
                ours / kSorts * 1e6, reference / kSorts * 1e6);
    scene.manager.ReleaseAllEmitters();
    return ours / reference;
}

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("vr_particles_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "archive.dat").string();
    CArchiveFile archive;
    {
        CArchiveFile writer;
        bool ok = writer.Create(path.c_str(), 0);
        for (const char* name :
             {"Textures\\a.tga", "Textures\\b.tga", "Textures\\fire_08.bmp", "Textures\\flare magico 128.bmp",
              "Textures\\water.bmp", "Textures\\krolewna_sniezynka_01_alfa.tga"}) {
            // The shade is the length of the entry name, and the names ending in .bmp get TGA
            // bytes as well.
            const std::vector<uint8_t> tga = makeTga(static_cast<uint8_t>(std::strlen(name)));
            ok = ok && writer.Append(name, tga.data(), static_cast<uint32_t>(tga.size())) >= 0;
        }
        // The conditions run left to right, so the writer has finished the file before the archive
        // opens it, and a failed step skips the ones after it.
        if (!ok || !writer.Finish() || archive.Open(path.c_str()) <= 0) {
            std::fprintf(stderr, "cannot write the archive\n");
            return 1;
        }
    }
    g_pGameArchive = &archive;
    // A fixed seed keeps the random sequence the same from run to run.
    crtSrand(1);

    // The back end and the window flags are chosen before measure opens its device. The GL run
    // below swaps both, as its window needs an OpenGL surface.
    d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
    sdlSetWindowFlags(0);
    const Result null = measure("null", 20000);
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>());
    sdlSetWindowFlags(SDL_WINDOW_OPENGL);
    const Result gl = measure("gl", 5000);
    const double sort = sortRatio();

    // The global points at a local object, so it is cleared before the archive closes.
    g_pGameArchive = nullptr;
    archive.Close();
    fs::remove_all(dir);
    winShutdown();
    // A run without a device returns zeros, and dividing by its reference time would give no
    // usable ratio.
    if (null.frame <= 0.0 || gl.frame <= 0.0) {
        return 1;
    }
    std::printf("RATIO particles_null_vs_loop %.2f target <= 1.5\n", null.frame / null.reference);
    std::printf("RATIO particles_gl_vs_loop %.2f target <= 1.25\n", gl.frame / gl.reference);
    std::printf("RATIO particle_sort_vs_std_sort %.2f target <= 3.0\n", sort);
    return 0;
}
