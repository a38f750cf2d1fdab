// The render map's depth-sorted faces: gathered each frame from the visible segments into one bucket per
// texture, each bucket sorted farthest first, merged strictly back to front into the shared sort buffer
// and drawn in runs of one texture.

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFSettings.h"
#include "emf_tools/EMFTools.h"
#include "engine/D3DUtil.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCornersPerFace = 3;
// Faces are stored as three whole vertices without an index buffer, so one face is one contiguous
// copy.
constexpr UINT kFaceBytes = kCornersPerFace * sizeof(EMFVertex);
constexpr UINT kSortBufferBytes = CEMFRenderMap::kMaxSortFaces * kFaceBytes;

void logSortFailure(HRESULT result, const char* tag) {
    if (FAILED(result)) {
        logHResult(result, tag);
    }
}

// The squared distance sorts in the same order as the distance and saves the root. fDistance
// therefore holds squared units.
float squaredDistance(const EMFVec3& a, const EMFVec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

int CEMFRenderMap::CreateSortFaces() {
    // Releases an earlier buffer first, so the method can be called again without leaking it.
    FreeSortFaces();
    if (!g_pEMFDevice ||
        FAILED(g_pEMFDevice->CreateVertexBuffer(kSortBufferBytes, D3DUSAGE_WRITEONLY, EMF_VERTEX_FVF,
                                                D3DPOOL_MANAGED, &m_pSortBuffer))) {
        m_pSortBuffer = nullptr;
        emfTrace("failed to create sort faces VertexBuffer !\n");
        return EMFERR_EXT_VERTEX_BUFFER_NOT_CREATED;
    }
    // There is one bucket per texture number, so the map's texture count must be known by now. The
    // in-use list points into this vector, which is why it is resized here and not while a frame
    // is being gathered.
    m_SortBuckets.resize(static_cast<size_t>(TextureCount()));
    return EMF_OK;
}

void CEMFRenderMap::FreeSortFaces() {
    m_SortBuckets.clear();
    // These are pointers into m_SortBuckets and would dangle once the buckets are gone.
    m_SortBucketsInUse.clear();
    m_SortRuns.clear();
    // Lets the overflow warning appear once more after the buffer is created again.
    m_bSortOverflowLogged = false;
    if (m_pSortBuffer) {
        m_pSortBuffer->Release();
        m_pSortBuffer = nullptr;
    }
}

HRESULT CEMFRenderMap::LockSortBuffer(UINT bytes, BYTE** data) {
    return m_pSortBuffer->Lock(0, bytes, data, 0);
}

int CEMFRenderMap::RenderSortFaces(const EMFVec3& eye) {
    // A missing buffer is not treated as an error; the sorted faces are simply not drawn.
    if (!m_pSortBuffer) {
        return EMF_OK;
    }
    const int gathered = GatherSortFaces(eye);
    if (gathered == 0) {
        return EMF_OK;
    }
    // A strict weak ordering; faces at one distance keep their gathering order.
    for (SortBucket* bucket : m_SortBucketsInUse) {
        std::stable_sort(
            bucket->faces.begin(), bucket->faces.end(),
            [](const EMFSortedFace* a, const EMFSortedFace* b) { return a->fDistance > b->fDistance; });
        // The cursor marks the next face to merge and starts at the farthest one after the sort.
        bucket->cursor = 0;
    }
    const int code = FillSortBuffer(gathered);
    if (code == EMF_OK) {
        DrawSortRuns();
    }
    return code;
}

// Buckets hold pointers to the segments' own faces, so m_SortedFaces of the visible segments must
// not change until FillSortBuffer has copied the vertices.
int CEMFRenderMap::GatherSortFaces(const EMFVec3& eye) {
    for (SortBucket& bucket : m_SortBuckets) {
        bucket.faces.clear();
        bucket.inUse = false;
    }
    m_SortBucketsInUse.clear();
    int gathered = 0;
    for (CEMFRenderSegment* segment : m_VisibleSegments) {
        for (EMFSortedFace& face : segment->m_SortedFaces) {
            face.fDistance = squaredDistance(face.vCentre, eye);
            // Faces with an unknown texture number are left out of the count too, so the result
            // equals the number of faces in the buckets. FillSortBuffer sizes its lock by that
            // number.
            if (face.nTexture < 0 || face.nTexture >= static_cast<int>(m_SortBuckets.size())) {
                continue;
            }
            SortBucket& bucket = m_SortBuckets[static_cast<size_t>(face.nTexture)];
            bucket.faces.push_back(&face);
            ++gathered;
            // The flag enters each bucket into the list once, in the order in which its texture is
            // first met.
            if (!bucket.inUse) {
                bucket.inUse = true;
                m_SortBucketsInUse.push_back(&bucket);
            }
        }
    }
    return gathered;
}

// The bucket whose next face is farthest; of equal distances the one first in the in-use list.
CEMFRenderMap::SortBucket* CEMFRenderMap::FarthestBucket() const {
    SortBucket* farthest = nullptr;
    // Squared distances are never negative, so this start value loses to the first face compared.
    // Null comes back once the buckets are used up, which ends the merge.
    float distance = -1e10f;
    for (SortBucket* bucket : m_SortBucketsInUse) {
        if (bucket->cursor < bucket->faces.size() && bucket->faces[bucket->cursor]->fDistance > distance) {
            farthest = bucket;
            distance = bucket->faces[bucket->cursor]->fDistance;
        }
    }
    return farthest;
}

// Merges the buckets back to front into the buffer. Beyond the buffer's faces the farthest are passed
// over, so that the nearest ones draw.
int CEMFRenderMap::FillSortBuffer(int gathered) {
    // If the limit were 1000 and 1200 faces were gathered, the 200 farthest would be skipped and
    // 1000 drawn.
    int skipped = std::max(0, gathered - kMaxSortFaces);
    if (skipped > 0 && !m_bSortOverflowLogged) {
        emfTrace(":: warning :: %d depth-sorted faces in view, only the nearest %d are drawn !\n", gathered,
                 kMaxSortFaces);
        m_bSortOverflowLogged = true;
    }
    const int drawn = gathered - skipped;
    BYTE* write = nullptr;
    // On failure the old runs stay in m_SortRuns, but RenderSortFaces does not draw them because
    // the code is not EMF_OK.
    if (FAILED(LockSortBuffer(static_cast<UINT>(drawn) * kFaceBytes, &write)) || !write) {
        return EMFERR_EXT_CANNOT_LOCK_RESOURCE;
    }
    m_SortRuns.clear();
    // Texture -1 marks "no run yet"; gathered faces have numbers from 0 up, so the first one opens
    // a new run.
    SortRun run{0, 0, -1};
    int vertexCursor = 0;
    while (SortBucket* bucket = FarthestBucket()) {
        const EMFSortedFace* face = bucket->faces[bucket->cursor++];
        // Skipped faces still go through the merge, because that is what moves the cursors past
        // the farthest ones.
        if (skipped > 0) {
            --skipped;
            continue;
        }
        std::memcpy(write, &face->pSegment->m_SortedVertices[static_cast<size_t>(face->iFirstVertex)],
                    kFaceBytes);
        write += kFaceBytes;
        // Only neighbours in depth order share a run, so one texture can have several. Textures 3,
        // 3, 5 give a run of 2 faces from vertex 0 and a run of 1 face from vertex 6.
        if (face->nTexture == run.texture) {
            ++run.faceCount;
        } else {
            if (run.texture != -1) {
                m_SortRuns.push_back(run);
            }
            run = SortRun{vertexCursor, 1, face->nTexture};
        }
        vertexCursor += kCornersPerFace;
    }
    // The loop stores a run only when the texture changes, so the last one is added here.
    if (run.faceCount != 0) {
        m_SortRuns.push_back(run);
    }
    m_pSortBuffer->Unlock();
    return EMF_OK;
}

void CEMFRenderMap::DrawSortRuns() {
    IDirect3DDevice8* device = g_pEMFDevice;
    if (!device) {
        return;
    }
    logSortFailure(device->SetStreamSource(0, m_pSortBuffer, sizeof(EMFVertex)), "RSFVB: SSS");
    // Captured before the sorted block is applied, so that the final call can bring the earlier
    // states back.
    logSortFailure(device->CaptureStateBlock(m_dwSaveBlock), "RSFVB: CSB");
    logSortFailure(device->ApplyStateBlock(m_dwSortedBlock), "RSFVB: ASB");
    // Set after the block, so the map's current lighting choice overrides whatever the block
    // holds.
    device->SetRenderState(D3DRS_LIGHTING, m_bLighting);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Runs must be drawn in list order, since that order is back to front; grouping them by
    // texture would break the blending.
    for (const SortRun& run : m_SortRuns) {
        logSortFailure(device->SetTexture(0, DeviceTexture(run.texture)), "RSFVB: ST");
        logSortFailure(device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(run.startVertex),
                                             static_cast<UINT>(run.faceCount)),
                       "RSFVB: DP");
    }
    logSortFailure(device->ApplyStateBlock(m_dwSaveBlock), "RSFVB: ASB");
}
