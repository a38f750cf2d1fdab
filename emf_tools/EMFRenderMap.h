#pragma once
// The terrain map as the frame draws it: render segments and render textures, the texture cache that
// loads a texture only while a loaded segment uses it (one queued texture per frame), the water
// textures with their shared grey plasma images, the device capabilities the loads obey, and the frame:
// the segments in view, nearest first, drawn in an opaque, an alpha and a liquids pass, each with its
// recorded state block around the caller's states, then the depth-sorted faces of all of them back to
// front. Decals and shadow receivers copy the ground faces around a point.

#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFRenderTexture.h"

#include <cstdint>
#include <functional>
#include <vector>

class CEMFRenderSegment;
class CFrustum;
struct EMFRaisedVertex;
struct EMFSortedFace;

class CEMFRenderMap : public CEMFMap {
public:
    enum class Pass { Opaque, Alpha, Liquids };

    CEMFRenderMap() = default;
    // Gives back the sort buffer when the map was not closed.
    ~CEMFRenderMap() override;

    std::unique_ptr<CEMFSegment> CreateSegment() override;
    std::unique_ptr<CEMFTexture> CreateTexture() override;
    // No device: EMFERR_EXT_RENDERING_DEVICE_NOT_SET; else the sorted-face buffers (their error is
    // returned), the device objects, then the liquids configuration, whose code is returned.
    int OnOpen() override;
    // Frees the plasma images and the water objects, the device objects and the sorted-face buffers. 0.
    int OnClose() override;

    // Records the five state blocks and reads the device's largest texture size (2048 when it cannot
    // be read), which also lowers the water size, and its z-bias capability. 0.
    int InitDeviceObjects();
    // Deletes the state blocks (alpha, save, liquids, opaque, sorted). 0.
    int ReleaseDeviceObjects();

    // The loaded segments with faces inside the frustum, nearest first by the horizontal distance of
    // their centres to the eye; the water textures of their liquid batches are updated, each once a
    // frame. 0.
    int CollectVisible(const CFrustum& frustum, const EMFVec3& eye);
    int RenderOpaque();
    int RenderAlpha();
    int RenderLiquids();
    // After the scene: the water textures of the visible segments may update again next frame.
    void ClearTextureMarks();

    // The depth-sorted faces (EMFSortFaces.cpp). The sort buffer holds this many faces a frame.
    static constexpr int kMaxSortFaces = 4096;
    // The shared sort buffer and one bucket per texture; EMFERR_EXT_VERTEX_BUFFER_NOT_CREATED (logged)
    // when the buffer cannot be made.
    int CreateSortFaces();
    void FreeSortFaces();
    // The sorted faces of the visible segments, drawn strictly back to front from the eye over all
    // textures, in runs of one texture. Beyond kMaxSortFaces only the nearest are drawn (logged once a
    // map). EMFERR_EXT_CANNOT_LOCK_RESOURCE when the buffer cannot be locked (nothing drawn), else 0.
    int RenderSortFaces(const EMFVec3& eye);

    // Decals and shadow receivers (EMFGroundFaces.cpp): the ground faces around a point, each taken once.
    // Writes the faces within 2 units of the centre's height (normals not too steep) with texture
    // coordinates centred on it, 1 / size per unit, into output until another face would fill it;
    // returns the vertices written (0 for a size of 0 or less).
    int ProjectDecal(const EMFVec3& centre, float radius, EMFRaisedVertex* output, int capacity, float size,
                     D3DCOLOR colour);
    // The same faces in a new managed vertex buffer that the caller owns; null without faces, without a
    // device, for a width or height of 0 or less, or when the buffer cannot be made or locked.
    IDirect3DVertexBuffer8* BuildDecal(const EMFVec3& centre, float radius, float width, float height,
                                       D3DCOLOR colour);
    // The faces near the point that face the light, with texture coordinates measured from the point and
    // the terrain light value as colour, into the buffer (locked here), at most 1024 and never more than
    // it holds; the face count, or -1 when the buffer is null or cannot be locked. The shadow also gives
    // its two texture scales and a face-count hint (its previous count, 64 when it had none); this query
    // needs neither: it writes straight into the locked buffer, in coordinates the shadow's texture
    // matrix scales.
    int CollectShadowFaces(const EMFVec3& centre, float radius, const EMFVec3& point,
                           IDirect3DVertexBuffer8* buffer, const EMFVec3& light, float scaleX, float scaleZ,
                           int faceHint);
    // Every loaded segment outside the square around the position is unloaded at once, the new ones
    // load, and so do their textures. An error code.
    using CEMFMap::Restream;
    int Restream(const EMFVec3& position);
    // A segment going away leaves the visible list.
    void ForgetVisible(const CEMFRenderSegment* segment);
    const std::vector<CEMFRenderSegment*>& VisibleSegments() const { return m_VisibleSegments; }

    // Texture cache.
    int RequestTexture(int index);
    void FreeNthTexture(int index);
    int LoadNextCachedTexture();
    int LoadAllCachedTextures();
    // Never called by the game: load one texture at once, reload every referenced one, the first loaded.
    int LoadTextureAt(int index);
    int ReloadTextures();
    IDirect3DTexture8* FirstLoadedTexture() const;

    // The liquids archive's "config" entry (see ReadLiquidsConfig); EMFERR_FILE_NOT_FOUND without it.
    int LoadLiquidsConfig();
    // Makes the textures the records name water textures and sizes the plasma table. An error code.
    int ReadLiquidsConfig(const uint8_t* data, size_t size);

    // The grey image of plasma index p, water size squared bytes, shared by reference count; null when
    // it cannot be had.
    uint8_t* LoadPlasmaTexture(int plasma);
    void FreePlasmaTexture(int plasma);
    // One grey byte per pixel of a locked picture (size x size pixels, rows pitch bytes apart) by its
    // format: the average of the four bytes of 32-bit pixels, of the three fields of R5G6B5 and of the
    // four fields of A4R4G4B4 and X4R4G4B4; false (grey left as it is) for other formats.
    static bool ConvertPlasma(const uint8_t* bits, int pitch, D3DFORMAT format, int size, uint8_t* grey);

    CEMFRenderTexture* RenderTexture(int index) const;
    int TextureCount() const { return static_cast<int>(m_Textures.size()); }
    const std::vector<int>& TextureQueue() const { return m_TextureQueue; }
    int QueueReadPosition() const { return m_nQueueRead; }
    int PlasmaReferences(int plasma) const;

    // The five state blocks.
    DWORD m_dwSaveBlock = 0;
    DWORD m_dwSortedBlock = 0;
    DWORD m_dwOpaqueBlock = 0;
    DWORD m_dwAlphaBlock = 0;
    DWORD m_dwLiquidsBlock = 0;
    // Address mode of texture stages 0 and 1 as last set by a pass.
    DWORD m_dwAddressMode[2] = {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP};
    int m_nVertexCursor = 0;
    IDirect3DVertexBuffer8* m_pSortBuffer = nullptr;
    // Modulates the ground (complemented) where a batch has no second texture; not owned, may be null.
    IDirect3DTexture8* m_pCloudTexture = nullptr;
    // Segments nearer than this plus 66 draw with their textures.
    float m_fDetailDistance = 100.0f;
    BOOL m_bLighting = TRUE;

protected:
    // The sort buffer's lock: a seam for failure tests.
    virtual HRESULT LockSortBuffer(UINT bytes, BYTE** data);

private:
    struct PassTags {
        const char* capture;
        const char* apply;
        const char* stream; // null: not logged
        const char* drawFar;
        const char* stage0;
        const char* stage1;
        const char* draw;
        const char* restore; // null: not logged
    };
    struct PassRange;
    static const PassTags kPassTags[3];

    // One texture's sorted faces of the frame, farthest first once sorted, and the merge's read cursor.
    struct SortBucket {
        std::vector<EMFSortedFace*> faces;
        size_t cursor = 0;
        bool inUse = false;
    };
    // Faces of one texture drawn by one call from the sort buffer.
    struct SortRun {
        int32_t startVertex;
        int32_t faceCount;
        int32_t texture;
    };

    struct PlasmaImage {
        std::vector<uint8_t> grey;
        int refs = 0;
    };

    void EmptyQueue();
    bool ValidTextureIndex(int index) const { return index >= 0 && index < TextureCount(); }
    bool ReadPlasma(int plasma, std::vector<uint8_t>& grey);
    void FreeWaterObjects();
    void ReadDeviceCaps();
    void InitStateBlocks();
    void UpdateWaterOf(const CEMFRenderSegment& segment);
    void UpdateWaterOnce(CEMFRenderTexture* texture);
    int RenderPass(Pass pass, DWORD block);
    void DrawUntextured(const CEMFRenderSegment& segment, Pass pass, const PassRange& range);
    void DrawTextured(const CEMFRenderSegment& segment, Pass pass, const PassRange& range);
    void DrawBatch(const EMFBatch& batch, Pass pass);
    void DrawLiquidBatch(const EMFBatch& batch);
    void SetStageModulate(DWORD stage);
    void SetAddressMode(DWORD stage, DWORD mode);
    IDirect3DTexture8* DeviceTexture(int index) const;
    int GatherSortFaces(const EMFVec3& eye);
    SortBucket* FarthestBucket() const;
    int FillSortBuffer(int gathered);
    void DrawSortRuns();
    // Calls visit (segment, face) for every face listed in the grid cells that the square of the radius
    // around the point covers, in the loaded segments that the square around the centre covers, row by
    // row; each face once per segment. visit returns false to end the walk.
    void VisitGroundFaces(const EMFVec3& centre, const EMFVec3& point, float radius,
                          const std::function<bool(const CEMFRenderSegment&, int)>& visit);

    std::vector<PlasmaImage> m_PlasmaImages;
    std::vector<int> m_TextureQueue;
    int m_nQueueRead = 0;
    std::vector<CEMFRenderSegment*> m_VisibleSegments;
    std::vector<SortBucket> m_SortBuckets; // one per texture
    std::vector<SortBucket*> m_SortBucketsInUse;
    std::vector<SortRun> m_SortRuns;
    bool m_bSortOverflowLogged = false;
};
