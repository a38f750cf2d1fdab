// Triangle-mesh entries: any bytes load as a mesh or are refused, and stream through both hologram
// readers into vertex buffers, without a read outside the entry.

#include "engine/D3DWrapper.h"
#include "engine/MemFile.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "world/TriMesh.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_D3DWrapper.m_pDevice = sharedNullDevice();
    std::vector<uint8_t> entry(data, data + size);
    TriMesh mesh;
    if (mesh.LoadFromMemory(entry.data(), static_cast<int>(entry.size())) == 1) {
        mesh.ComputeBounds();
        if (IDirect3DVertexBuffer8* buffer =
                mesh.CreateVertexBuffer(g_D3DWrapper.m_pDevice, 0, D3DPOOL_MANAGED)) {
            buffer->Release();
        }
    }
    for (auto* reader : {readHoloMesh1, readHoloMesh2}) {
        CMemFile file;
        file.Attach(entry.data(), static_cast<int>(entry.size()), false);
        int count = 0;
        if (IDirect3DVertexBuffer8* buffer = reader(file, 0xFFFFFFFF, &count)) {
            buffer->Release();
        }
    }
    return 0;
}
