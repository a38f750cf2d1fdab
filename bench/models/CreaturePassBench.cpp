// The creature pass: 100 generated humanoids a frame, each through the calls the game makes (frame step,
// part mask, current frame, AdvanceAnimation with pose, skinning, normals and the rewrite of its buffer,
// a blink on every tenth, placement, Render), against a flat hand-written loop doing the same work and
// device calls from prepared arrays (pose, fast-path skinning, normals over a flat triangle list, one
// lock per creature writing prepared vertices, one draw per bin). On the null back end and on GL
// offscreen, each frame finished by a read-back. The ratios are the loop's time over ours.

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "engine/D3DUtil.h"
#include "models/CpuCaps.h"
#include "models/Math3DNow.h"
#include "models/TransformMath.h"
#include "platform/win/WinTestInput.h"
#include "tests/models/CreatureFixtures.h"
#include "tools/gamedata/DemoContent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Times two ways of drawing the same crowd on one device and prints how they compare. measure()
// builds the creatures, runs ourCreature once on each so that its buffer and draw list are filled,
// and only then has prepare copy them into flat arrays. secondsPerFrame runs either path over
// whole frames, and both take pose and place from frameOf and placement, so their work matches.
// The paths share the creatures' skeletons, vertex buffers and state blocks, so they run in turn,
// not side by side.
constexpr int kCreatures = 100;
constexpr int kRounds = 7;
constexpr int kStep = 33;

// first is in vertices and count in triangles, the units DrawPrimitive takes. The texture pointer
// is borrowed, with no AddRef.
struct PreparedBin {
    IDirect3DTexture8* texture;
    UINT first;
    UINT count;
    bool slot;
};

// What the flat loop needs of one creature: its bins, the vertex number of every written corner, the
// vertices as first written (coordinates and colours), its triangles and scratch for the normals.
struct Prepared {
    CCreatureObject* creature;
    std::vector<PreparedBin> bins;
    // corners[k] and vertices[k] describe the same written vertex; normals and counts are indexed
    // by the number stored in corners.
    std::vector<int32_t> corners;
    std::vector<CreatureVertex> vertices;
    std::vector<D3DXVECTOR3> normals;
    std::vector<int32_t> counts;
};

// Needs a creature that has already been drawn once, because it reads the finished vertex buffer
// and draw list. It keeps a plain pointer to the creature, which must outlive the result.
Prepared prepare(CCreatureObject& creature) {
    Prepared p{&creature, {}, {}, {}, {}, {}};
    const auto* buffer = reinterpret_cast<const CreatureVertex*>(creature.GetMainBuffer()->data());
    for (const st_material* bin : creature.GetMainDrawList()) {
        const MeshMaterial& m = creature.GetMaterials()[bin->iMaterial];
        // A bin starting at triangle 20 begins at vertex 60, since no vertices are shared in the
        // buffer. The first triangle's body slot stands for the whole bin, so a bin must hold at
        // least one triangle.
        p.bins.push_back({m.pFirst ? m.pFirst->pTexture : nullptr, static_cast<UINT>(3 * bin->iFirstTriangle),
                          static_cast<UINT>(bin->iCount), bin->Triangles.front().pFace->iBodySlot >= 0});
        for (const BinTriangle& t : bin->Triangles) {
            p.corners.insert(p.corners.end(), t.aiCorner, t.aiCorner + 3);
        }
        p.vertices.insert(p.vertices.end(), buffer + 3 * bin->iFirstTriangle,
                          buffer + 3 * (bin->iFirstTriangle + bin->iCount));
    }
    // bareCreature takes its skinned positions from this same part index, so the normals get one
    // entry for each of them.
    const int vertices = creature.GetPart(creature.GetDoubleSidedPartCount())->GetVertexCount();
    p.normals.resize(static_cast<size_t>(vertices));
    p.counts.resize(static_cast<size_t>(vertices));
    return p;
}

// Rows of ten, centred on x: creature 37 stands at x = 7 - 4.5 = 2.5 and z = 3 * 1.5 = 4.5. The
// division i / 10 has to stay in integers to give the row.
D3DXMATRIX placement(int i) {
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, static_cast<float>(i % 10) - 4.5f, 0.0f, static_cast<float>(i / 10) * 1.5f);
    return world;
}

// Spreads the creatures over the animation so that they don't share a pose: creature 3 in frame 2
// gets 111 + 66 = 177. The remainder keeps the value in 0..999.
int32_t frameOf(int i, int frame) {
    return (i * 37 + frame * kStep) % 1000;
}

void ourCreature(CCreatureObject& creature, int i, int frame) {
    creature.SetFrameStep(kStep);
    creature.SetPartMask(0);
    // The counter is a local recomputed on each call, so whatever AdvanceAnimation writes to it is
    // dropped and every round replays the same frames.
    int32_t counter = frameOf(i, frame);
    creature.SetCurrentFrame(counter);
    uint8_t blending = 0;
    creature.AdvanceAnimation(&blending, &counter, 0, 1);
    if (i % 10 == 0) {
        creature.SetBlink(0xFF6F0000, 0.5f, 1);
    }
    creature.SetTransform(placement(i), 1.0f);
    creature.Render();
}

// Sums the unit normals of the faces around each vertex and divides by their number. The mean is
// not normalised again: faces facing (1,0,0) and (0,1,0) give (0.5,0.5,0), about 0.71 long.
void bareNormals(Prepared& p, const std::vector<D3DXVECTOR3>& skinned) {
    std::fill(p.normals.begin(), p.normals.end(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    std::fill(p.counts.begin(), p.counts.end(), 0);
    for (size_t k = 0; k < p.corners.size(); k += 3) {
        const D3DXVECTOR3& a = skinned[static_cast<size_t>(p.corners[k])];
        D3DXVECTOR3 ab, ac, n;
        Vec3Sub3DNow(&ab, &skinned[static_cast<size_t>(p.corners[k + 1])], &a);
        Vec3Sub3DNow(&ac, &skinned[static_cast<size_t>(p.corners[k + 2])], &a);
        Vec3Cross3DNow(&n, &ab, &ac);
        Vec3Normalize3DNow(&n, &n);
        for (size_t c = k; c < k + 3; ++c) {
            Vec3Add3DNow(&p.normals[static_cast<size_t>(p.corners[c])],
                         &p.normals[static_cast<size_t>(p.corners[c])], &n);
            ++p.counts[static_cast<size_t>(p.corners[c])];
        }
    }
    for (size_t v = 0; v < p.normals.size(); ++v) {
        // A vertex that no written triangle uses keeps its zero normal; dividing by its count
        // would divide by zero.
        if (p.counts[v] != 0) {
            Vec3Scale3DNow(&p.normals[v], &p.normals[v], 1.0f / static_cast<float>(p.counts[v]));
        }
    }
}

void bareCreature(IDirect3DDevice8* d, Prepared& p, int i, int frame) {
    CCreatureObject& c = *p.creature;
    Skeleton* skeleton = c.GetSkeleton();
    // The pose comes first, as skinning reads the bones it sets.
    skeleton->Pose(frameOf(i, frame));
    for (int part = 0; part < c.GetPartCount(); ++part) {
        c.GetPart(part)->Skinning.Skin3DNow(skeleton);
    }
    const std::vector<D3DXVECTOR3>& skinned =
        c.GetPart(c.GetDoubleSidedPartCount())->Skinning.SkinnedPositions;
    bareNormals(p, skinned);
    BYTE* data = nullptr;
    c.GetMainBuffer()->Lock(0, 0, &data, 0);
    // Corner k goes to slot k after the first bin's start, so the bins must lie in the buffer
    // without gaps and in draw-list order. At least one bin is required.
    auto* out = reinterpret_cast<CreatureVertex*>(data) + p.bins.front().first;
    for (size_t k = 0; k < p.corners.size(); ++k) {
        // Starts from the prepared vertex to keep its colours and coordinates, then replaces
        // position and normal in a local copy, so the locked memory is only written.
        CreatureVertex v = p.vertices[k];
        const D3DXVECTOR3& position = skinned[static_cast<size_t>(p.corners[k])];
        const D3DXVECTOR3& normal = p.normals[static_cast<size_t>(p.corners[k])];
        v.x = position.x;
        v.y = position.y;
        v.z = position.z;
        v.nx = normal.x;
        v.ny = normal.y;
        v.nz = normal.z;
        out[k] = v;
    }
    c.GetMainBuffer()->Unlock();

    const D3DXMATRIX world = placement(i);
    d->SetTransform(D3DTS_WORLD, &world);
    // The capture has to come before the model block is applied, or the restore at the end would
    // bring back the model's states instead of the caller's.
    d->CaptureStateBlock(c.GetSavedStateBlock());
    d->ApplyStateBlock(c.GetModelStateBlock());
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    const bool blink = i % 10 == 0;
    D3DLIGHT8 light0{};
    if (blink) {
        BOOL light1 = FALSE;
        d->GetLightEnable(1, &light1);
        // Keeps the untinted light for the restore after the draws; otherwise the tint would carry
        // over into the following creatures.
        d->GetLight(0, &light0);
        D3DLIGHT8 tinted = light0;
        tinted.Diffuse.r = 0.2f * light0.Diffuse.r + 0.3f;
        tinted.Specular = {0.0f, 0.0f, 0.0f, 0.0f};
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        d->SetLight(0, &tinted);
    }
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000);
    d->SetStreamSource(0, c.GetMainBuffer(), sizeof(CreatureVertex));
    d->SetVertexShader(kCreatureVertexFormat);
    IDirect3DTexture8* bound = nullptr;
    for (const PreparedBin& bin : p.bins) {
        // Consecutive bins with one texture bind it once. A bin without a texture leaves the
        // previous one bound.
        if (bin.texture != nullptr && bin.texture != bound) {
            d->SetTexture(0, bin.texture);
            bound = bin.texture;
        }
        d->SetTexture(1, nullptr);
        // Nothing in this loop turns these two states back, so bins after a slot bin are drawn
        // with them as well.
        if (bin.slot) {
            d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        }
        d->DrawPrimitive(D3DPT_TRIANGLELIST, bin.first, bin.count);
    }
    // No draw stands between these calls; they add only their state traffic to the measured time.
    DWORD cull = 0;
    d->GetRenderState(D3DRS_CULLMODE, &cull);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000);
    d->SetRenderState(D3DRS_CULLMODE, cull);
    if (blink) {
        d->SetLight(0, &light0);
    }
    d->ApplyStateBlock(c.GetSavedStateBlock());
}

// frames must be above zero, as the total is divided by it.
template <typename Work> double secondsPerFrame(IDirect3DDevice8* device, int frames, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        for (int i = 0; i < kCreatures; ++i) {
            work(i, frame);
        }
        device->EndScene();
        // Waiting inside the timed span charges each frame with its own device work rather than
        // leaving it queued past the last clock reading.
        waitForFrame(device);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

struct Result {
    double ours = 0.0;
    double bare = 0.0;
};

// Returns zeros on failure, which main recognises by ours <= 0.
Result measure(const char* backendName, int frames) {
    IDirect3DDevice8* device = openBenchDevice("creaturepassbench", backendName);
    if (device == nullptr) {
        return Result{};
    }
    // Starts far above any real time so that the first round replaces both values.
    Result result{1e9, 1e9};
    {
        std::vector<std::unique_ptr<CCreatureObject>> creatures;
        std::vector<Prepared> prepared;
        for (int i = 0; i < kCreatures; ++i) {
            creatures.push_back(assembleHumanoid(device));
            if (creatures.back() == nullptr) {
                std::printf("%s: the humanoid does not load\n", backendName);
                return Result{};
            }
            creatures.back()->PlayAnimation(demo::kAnimWalk, 0);
            creatures.back()->SetDrawOptions(0, 0);
            // This first pass fills the buffer and draw list that prepare reads on the next line.
            // The creatures are held by pointer, so the growing vector doesn't move them and the
            // addresses kept in prepared stay valid.
            ourCreature(*creatures.back(), i, 0);
            prepared.push_back(prepare(*creatures.back()));
        }
        const D3DXVECTOR3 eye(0.0f, 3.0f, -9.0f), at(0.0f, 0.5f, 6.0f), up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 4.0f / 3.0f, 0.1f, 50.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // The paths alternate within each round, so a busy spell on the machine touches both, and
        // the fastest round of each is kept.
        for (int round = 0; round < kRounds; ++round) {
            result.ours = std::min(result.ours, secondsPerFrame(device, frames, [&](int i, int frame) {
                                       ourCreature(*creatures[static_cast<size_t>(i)], i, frame);
                                   }));
            result.bare = std::min(result.bare, secondsPerFrame(device, frames, [&](int i, int frame) {
                                       bareCreature(device, prepared[static_cast<size_t>(i)], i, frame);
                                   }));
        }
        std::printf("%-5s %d creatures: %8.3f ms a frame, flat loop %8.3f ms\n", backendName, kCreatures,
                    result.ours * 1e3, result.bare * 1e3);
        // Creatures and textures go before the device that made them is closed. The pointers in
        // prepared dangle from here on.
        creatures.clear();
        g_TextureManager.releaseAll();
    }
    closeBenchDevice();
    return result;
}

} // namespace

int main() {
    detectProcessorFeatures();
    // The flat loop calls the fast routines directly, whatever this flag says, so without it the
    // two sides would use different maths.
    if (!useFastMath()) {
        std::printf("no fast maths on this processor: the flat loop would not match\n");
        return 1;
    }
    ModelSetArchive archive;
    if (!archive.ok()) {
        std::printf("no model archive\n");
        return 1;
    }
    useGLBenchBackend();
    const Result gl = measure("gl", 10);
    useNullBenchBackend();
    const Result null = measure("null", 20);
    winShutdown();
    if (gl.ours <= 0.0 || null.ours <= 0.0) {
        return 1;
    }
    // Above 1 means our path is the faster: 9 ms for the loop against 10 ms for ours prints 0.90.
    // The target is only printed and doesn't affect the exit code.
    std::printf("RATIO creature_pass_null_vs_bare %.2f target >= 0.9\n", null.bare / null.ours);
    std::printf("RATIO creature_pass_gl_vs_bare %.2f target >= 0.8\n", gl.bare / gl.ours);
    return 0;
}
