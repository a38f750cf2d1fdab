#pragma once
// One map texture of the render map: the Direct3D texture made from its entry in the textures
// archive while some loaded segment uses it, or, for the textures that the liquids configuration
// names, procedural water over a background picture with a scrolling texture matrix.

#include "emf_tools/EMFFormat.h"
#include "emf_tools/EMFTexture.h"
#include "emf_tools/ProcWater.h"
#include "platform/d3dx/d3dx8.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CArchiveFile;
class CEMFRenderMap;

// Width and height of a DDS or TGA (24 or 32 bits) entry; EMFERR_EXT_INVALID_TEXTURE_FORMAT with 0 and 0
// (logged) for anything else, including an entry too short to hold the fields.
int emfDetectTextureSize(const uint8_t* data, size_t size, int& width, int& height);

class CEMFRenderTexture : public CEMFTexture {
public:
    enum Kind : int { KIND_MAP = 0, KIND_WATER = 1 };
    static constexpr uint32_t FLAG_QUEUED = 1;
    static constexpr uint32_t FLAG_WATER_UPDATED = 2;

    CEMFRenderTexture();
    ~CEMFRenderTexture() override;

    // Loads the entry at m_nEntry of the textures archive (see LoadFromMemory).
    int Load(CArchiveFile& textures, CEMFRenderMap* map);
    // Creates the texture from an entry already read: a map texture at its size divided by the detail
    // divisor and clamped to the device, water as procedural water over the picture. An error code.
    int LoadFromMemory(const uint8_t* data, size_t size, CEMFRenderMap* map);
    // Gives back the Direct3D texture, or for water the plasma image and the water's own texture.
    void Release(CEMFMap* map) override;
    // Scrolls a water texture's matrix by the frame and rewrites its picture once the water update
    // interval has passed; 1 when there is nothing to do (not water, no water object, still queued).
    int UpdateWater();

    // Makes this a water texture of the record, with its own procedural water on the device.
    void MakeWater(const EMFLiquidRecord& record, IDirect3DDevice8* device);
    // Deletes the procedural water (the map closes); the holder forgets the water's texture.
    void FreeWater();

    bool IsLoaded() const { return m_pTexture != nullptr; }
    bool IsWater() const { return m_iKind == KIND_WATER; }
    bool IsQueued() const { return (m_dwFlags & FLAG_QUEUED) != 0; }

    int m_iKind = KIND_MAP;
    int m_nRefs = 0;
    uint32_t m_dwFlags = 0;
    // The texture drawn; for water the procedural water's texture, which the holder does not own.
    IDirect3DTexture8* m_pTexture = nullptr;
    D3DXMATRIX m_matScroll; // water: the identity with the scroll offsets in _31 and _32
    EMFLiquidRecord m_Water{};
    std::unique_ptr<ProcWater> m_pProcWater;
    double m_dLastWaterUpdate = 0.0;

private:
    int LoadImage(const uint8_t* data, size_t size);
    int LoadWater(const uint8_t* data, size_t size, CEMFRenderMap* map);
    // The background picture as a system-memory texture of the water size, into the water object.
    bool LoadBackground(const uint8_t* data, size_t size);
};
