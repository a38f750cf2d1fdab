#pragma once
// The terrain map as the frame draws it: render segments and render textures, the texture cache that
// loads a texture only while a loaded segment uses it (one queued texture per frame), the water
// textures with their shared grey plasma images, and the device capabilities the loads obey.

#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFRenderTexture.h"

#include <cstdint>
#include <vector>

class CEMFRenderMap : public CEMFMap {
public:
    CEMFRenderMap() = default;
    ~CEMFRenderMap() override = default;

    std::unique_ptr<CEMFTexture> CreateTexture() override;
    // No device: EMFERR_EXT_RENDERING_DEVICE_NOT_SET; else the device objects, then the liquids
    // configuration, whose code is returned.
    int OnOpen() override;
    // Frees the plasma images and the water objects and the device objects. 0.
    int OnClose() override;

    // Reads the device's largest texture size (2048 when it cannot be read), which also lowers the
    // water size, and its z-bias capability. 0.
    int InitDeviceObjects();
    int ReleaseDeviceObjects();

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

private:
    struct PlasmaImage {
        std::vector<uint8_t> grey;
        int refs = 0;
    };

    void EmptyQueue();
    bool ValidTextureIndex(int index) const { return index >= 0 && index < TextureCount(); }
    bool ReadPlasma(int plasma, std::vector<uint8_t>& grey);
    void FreeWaterObjects();

    std::vector<PlasmaImage> m_PlasmaImages;
    std::vector<int> m_TextureQueue;
    int m_nQueueRead = 0;
};
