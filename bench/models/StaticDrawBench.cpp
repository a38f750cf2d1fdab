// Drawing the generated sword through CStaticObject on the null back end (log off): 1,000 draws through
// Render with its double-sided tassel (state blocks, blink off, the back-to-front sort and the rewrite of
// the second buffer included) and 5,000 copies through the plant batch, against a flat loop issuing the
// same device calls from prepared arrays (the second buffer's sorted bytes written as they are). The
// ratios are the loop's time over ours.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/TextureManager.h"
#include "models/ModelArchive.h"
#include "models/StaticObject.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tools/models/ModelGen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kRenders = 1000;
constexpr int kCopies = 5000;
constexpr int kRounds = 5;

// Runs the work kRounds times and keeps the shortest wall-clock time in seconds, so one disturbed
// round does not count. The work runs again on the same device and must leave it ready for the
// next round.
template <typename Work> double bestOf(Work work) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// One draw call's arguments: first counts vertices, count counts triangles. The texture pointer is
// borrowed, so the object it came from must outlive the bin.
struct PreparedBin {
    IDirect3DTexture8* texture;
    UINT first;
    UINT count;
};

// Flattens the object's material bins so that the bare loop needs no lookups while it is timed.
// Empty bins are left out, and a material without a texture entry gives a null texture.
std::vector<PreparedBin> prepare(const CStaticObject& object, const std::vector<st_material>& bins) {
    std::vector<PreparedBin> out;
    for (const st_material& bin : bins) {
        if (bin.iCount > 0) {
            const MeshMaterial& m = const_cast<CStaticObject&>(object).GetMaterials()[bin.iMaterial];
            // A triangle list uses three vertices per triangle, so a bin starting at triangle 10
            // starts at vertex 30.
            out.push_back({m.pFirst ? m.pFirst->pTexture : nullptr, static_cast<UINT>(3 * bin.iFirstTriangle),
                           static_cast<UINT>(bin.iCount)});
        }
    }
    return out;
}

// Issues the draws of one pass, setting a texture only when it differs from the one before.
// Tracking starts at null on each call, which matches the callers clearing stage 0 just before.
void drawPrepared(IDirect3DDevice8* d, const std::vector<PreparedBin>& bins) {
    IDirect3DTexture8* bound = nullptr;
    for (const PreparedBin& bin : bins) {
        if (bin.texture != nullptr && bin.texture != bound) {
            d->SetTexture(0, bin.texture);
            bound = bin.texture;
        }
        d->DrawPrimitive(D3DPT_TRIANGLELIST, bin.first, bin.count);
    }
}

} // namespace

int main() {
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vr_bench_static_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "archive.dat").string();
    {
        // The inner block ends the writer's life before the same path is opened for reading below.
        CArchiveFile writer;
        writer.Create(path.c_str(), 0);
        for (const GeneratedFile& f : makeSword()) {
            writer.Append(f.name.c_str(), f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
        }
        writer.Finish();
    }
    CArchiveFile archive;
    archive.Open(path.c_str());
    g_pGameArchive = &archive;
    g_pTextureManager = &g_TextureManager;
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* device = nullptr;
    if (d3d == nullptr || d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK) {
        std::printf("no device\n");
        return 1;
    }
    {
        // The sword lives in its own block so that it is destroyed while the textures, the device
        // and the archive still exist.
        CStaticObject sword(0);
        sword.SetDevice(device);
        if (!sword.LoadFromArchive("models\\sword.msh", 0, -1, -1)) {
            std::printf("the sword does not load\n");
            return 1;
        }
        sword.SetDrawOptions(1, 0);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 3.0f, 0.0f, 7.0f);
        sword.SetTransform(world, 1.0f);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        const std::vector<PreparedBin> mainBins = prepare(sword, sword.GetMainBins());
        const std::vector<PreparedBin> secondBins = prepare(sword, sword.GetSecondBins());
        // Sorting comes before the copy is taken, so the bare loop uploads vertices already in
        // back-to-front order. The copy is the benchmark's own vector, which later renders cannot
        // change.
        sword.SortDoubleSided();
        const std::vector<CreatureVertex> sorted = sword.GetWorldCopy();
        // The bare loop captures and applies the object's own two state blocks, so both sides pay
        // for the same recorded states.
        const DWORD saved = sword.GetSavedStateBlock();
        const DWORD own = sword.GetModelStateBlock();
        IDirect3DVertexBuffer8* mainBuffer = sword.GetMainBuffer();
        IDirect3DVertexBuffer8* secondBuffer = sword.GetSecondBuffer();

        device->BeginScene();
        const double render = bestOf([&] {
            for (int i = 0; i < kRenders; ++i) {
                sword.Render();
            }
        });
        const double renderBare = bestOf([&] {
            for (int i = 0; i < kRenders; ++i) {
                device->SetTransform(D3DTS_WORLD, &world);
                // Pass 0 draws the main buffer under the world matrix; pass 1 rewrites the second
                // buffer and draws it under the identity, its vertices being in world space
                // already.
                for (int pass = 0; pass < 2; ++pass) {
                    if (pass == 1) {
                        device->SetTransform(D3DTS_WORLD, &identity);
                        BYTE* data = nullptr;
                        secondBuffer->Lock(0, static_cast<UINT>(sorted.size() * sizeof(CreatureVertex)),
                                           &data, 0);
                        std::memcpy(data, sorted.data(), sorted.size() * sizeof(CreatureVertex));
                        secondBuffer->Unlock();
                        DWORD cull = 0;
                        // The value read is not used later: the query is here to be timed as one
                        // of the device calls.
                        device->GetRenderState(D3DRS_CULLMODE, &cull);
                        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
                    }
                    // The capture must come before the apply, or the block would save the model's
                    // states instead of the surrounding ones that the end of the pass puts back.
                    device->CaptureStateBlock(saved);
                    device->ApplyStateBlock(own);
                    device->SetStreamSource(0, pass == 0 ? mainBuffer : secondBuffer, sizeof(CreatureVertex));
                    device->SetVertexShader(kCreatureVertexFormat);
                    device->SetTexture(1, nullptr);
                    device->SetTexture(0, nullptr);
                    drawPrepared(device, pass == 0 ? mainBins : secondBins);
                    device->ApplyStateBlock(saved);
                }
                // Culling returns to counter-clockwise once, after both passes, undoing the
                // D3DCULL_NONE of pass 1 before the next render.
                device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            }
        });
        // The buffer setup and its end run once around all the copies; only the transform and the
        // mesh draws repeat. Every copy stands at the same place.
        const double batch = bestOf([&] {
            sword.SetVertexBuffer();
            for (int i = 0; i < kCopies; ++i) {
                device->SetTransform(D3DTS_WORLD, &world);
                sword.DrawMeshes();
            }
            sword.EndDrawMeshes();
        });
        // Mirrors the batch: one capture, apply and stream setup for all 5,000 copies, then per
        // copy the transform, the cleared textures and the draws.
        const double batchBare = bestOf([&] {
            device->CaptureStateBlock(saved);
            device->ApplyStateBlock(own);
            device->SetStreamSource(0, mainBuffer, sizeof(CreatureVertex));
            device->SetVertexShader(kCreatureVertexFormat);
            for (int i = 0; i < kCopies; ++i) {
                device->SetTransform(D3DTS_WORLD, &world);
                device->SetTexture(0, nullptr);
                device->SetTexture(1, nullptr);
                drawPrepared(device, mainBins);
            }
            device->ApplyStateBlock(saved);
        });
        device->EndScene();
        // The times are totals for the whole loop in milliseconds: 6 ms for 1,000 renders is 6
        // microseconds each.
        std::printf("%d sword renders: %.3f ms, bare calls %.3f ms\n", kRenders, render * 1e3,
                    renderBare * 1e3);
        std::printf("%d batched copies: %.3f ms, bare calls %.3f ms\n", kCopies, batch * 1e3,
                    batchBare * 1e3);
        // Higher is better here: a bare loop of 8 ms against 10 ms for the object prints 0.80,
        // just on target.
        std::printf("RATIO static_render_vs_bare %.2f target >= 0.8\n", renderBare / render);
        std::printf("RATIO plant_batch_vs_bare %.2f target >= 0.8\n", batchBare / batch);
    }
    // Textures go while the device still exists, and the global pointers are cleared before the
    // archive behind one of them is closed.
    g_TextureManager.releaseAll();
    g_pTextureManager = nullptr;
    g_pGameArchive = nullptr;
    device->Release();
    d3d->Release();
    archive.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
