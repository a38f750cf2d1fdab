/*
 * Adds the drawing side to the streamed terrain map: textures loaded on demand and the data for
 * liquids. RequestTexture counts a reference and queues the index; LoadNextCachedTexture or
 * LoadAllCachedTextures later works through the queue, and FreeNthTexture gives the reference back
 * and withdraws a texture still waiting. The queue is a list plus a read position, reset together
 * once everything is read. Liquid records attach water to textures when the map opens, while their
 * grey plasma images are read at first use and shared by reference count.
 */
#include "emf_tools/EMFRenderMap.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFLiquidsConfig.h"
#include "emf_tools/EMFSettings.h"
#include "emf_tools/EMFTools.h"
#include "engine/MemFile.h"

#include <algorithm>

namespace {

// Largest texture side assumed when the device cannot tell.
constexpr int kDefaultLargestTexture = 2048;

} // namespace

CEMFRenderMap::~CEMFRenderMap() {
    // After an ordinary Close this is the second call, so FreeSortFaces must bear being run twice.
    FreeSortFaces();
}

std::unique_ptr<CEMFTexture> CEMFRenderMap::CreateTexture() {
    return std::make_unique<CEMFRenderTexture>();
}

int CEMFRenderMap::OnOpen() {
    if (!g_pEMFDevice) {
        return EMFERR_EXT_RENDERING_DEVICE_NOT_SET;
    }
    if (int code = CreateSortFaces(); code != EMF_OK) {
        return code;
    }
    // Comes before the liquids config because it settles the texture limits and the water size,
    // which should stand before any water is made.
    InitDeviceObjects();
    return LoadLiquidsConfig();
}

int CEMFRenderMap::OnClose() {
    // Runs while the base class still holds the textures, since the water is reached through them.
    FreeWaterObjects();
    ReleaseDeviceObjects();
    FreeSortFaces();
    return EMF_OK;
}

int CEMFRenderMap::InitDeviceObjects() {
    if (g_pEMFDevice) {
        InitStateBlocks();
    }
    // Runs without a device too, so that the limits then get their default values.
    ReadDeviceCaps();
    return EMF_OK;
}

void CEMFRenderMap::ReadDeviceCaps() {
    D3DCAPS8 caps{};
    if (g_pEMFDevice && SUCCEEDED(g_pEMFDevice->GetDeviceCaps(&caps))) {
        g_iEMFMaxTextureWidth = static_cast<int>(caps.MaxTextureWidth);
        g_iEMFMaxTextureHeight = static_cast<int>(caps.MaxTextureHeight);
        // Decals and shadows raise their faces a little when this is false. If the caps cannot be
        // read, the setting keeps its earlier value.
        g_bEMFZBias = (caps.RasterCaps & D3DPRASTERCAPS_ZBIAS) != 0;
    } else {
        g_iEMFMaxTextureWidth = kDefaultLargestTexture;
        g_iEMFMaxTextureHeight = kDefaultLargestTexture;
    }
    // Can only lower the size: 512 on a device limited to 256 becomes 256, and stays there on
    // later calls.
    g_iEMFWaterSize = std::min({g_iEMFWaterSize, g_iEMFMaxTextureWidth, g_iEMFMaxTextureHeight});
}

CEMFRenderTexture* CEMFRenderMap::RenderTexture(int index) const {
    if (!ValidTextureIndex(index)) {
        return nullptr;
    }
    // The cast holds because CreateTexture of this class makes every entry of the list a
    // CEMFRenderTexture.
    return static_cast<CEMFRenderTexture*>(m_Textures[index].get());
}

int CEMFRenderMap::RequestTexture(int index) {
    CEMFRenderTexture* texture = RenderTexture(index);
    if (!texture) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    bool firstReference = texture->m_nRefs == 0;
    ++texture->m_nRefs;
    // Only the first reference queues a texture, and the flag keeps it from being queued twice.
    // Two requests in a row leave two references and one queue entry. A texture that failed to
    // load is not queued again until its references have gone back to 0.
    if (!texture->IsLoaded() && firstReference && !texture->IsQueued()) {
        texture->m_dwFlags |= CEMFRenderTexture::FLAG_QUEUED;
        m_TextureQueue.push_back(index);
    }
    return EMF_OK;
}

void CEMFRenderMap::FreeNthTexture(int index) {
    if (!ValidTextureIndex(index)) {
        emfError("texture index invalid (%d of %d) in FreeNthTexture !\n", index, TextureCount());
        return;
    }
    CEMFRenderTexture* texture = RenderTexture(index);
    if (!texture) {
        return;
    }
    if (--texture->m_nRefs > 0) {
        return;
    }
    // Brings the count back to 0 if it was freed more often than requested, so that the next
    // request counts as the first again.
    texture->m_nRefs = 0;
    texture->Release(this);
    if (texture->IsQueued()) {
        emfTrace(":: info :: this texture was in texture cache - will not be created !\n");
        auto queued = std::find(m_TextureQueue.begin(), m_TextureQueue.end(), index);
        if (queued != m_TextureQueue.end()) {
            m_TextureQueue.erase(queued);
        }
        // The entry removed may have been the last unread one: with three entries and a read
        // position of 2, losing the third leaves two, all read.
        if (m_nQueueRead >= static_cast<int>(m_TextureQueue.size())) {
            EmptyQueue();
        }
    }
    texture->m_dwFlags &= ~CEMFRenderTexture::FLAG_QUEUED;
}

void CEMFRenderMap::EmptyQueue() {
    // List and read position must be reset together. With an old position left over, the next
    // textures queued would pass for already read.
    m_TextureQueue.clear();
    m_nQueueRead = 0;
}

// Handles one entry per call, so the caller can spread loading over time. An empty queue is a
// success.
int CEMFRenderMap::LoadNextCachedTexture() {
    if (m_TextureQueue.empty()) {
        return EMF_OK;
    }
    if (m_nQueueRead >= static_cast<int>(m_TextureQueue.size())) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    int index = m_TextureQueue[m_nQueueRead++];
    int result = EMF_OK;
    CEMFRenderTexture* texture = RenderTexture(index);
    if (!texture) {
        emfError("texture index invalid in LoadNextCachedTexture (%d of %d) !\n", index, TextureCount());
        result = EMFERR_VALUE_OUT_OF_RANGE;
    } else {
        // Cleared before loading, because the entry is used up whatever the outcome; a flag left
        // behind would block later requests.
        texture->m_dwFlags &= ~CEMFRenderTexture::FLAG_QUEUED;
        // The texture may have been loaded by another way, such as LoadTextureAt, while it waited.
        if (!texture->IsLoaded()) {
            result = texture->Load(m_TexturesArchive, this);
            if (result != EMF_OK) {
                emfError("failed to load %d-th texture !\n", index);
            }
        }
    }
    if (m_nQueueRead >= static_cast<int>(m_TextureQueue.size())) {
        EmptyQueue();
    }
    return result;
}

int CEMFRenderMap::LoadAllCachedTextures() {
    while (m_nQueueRead < static_cast<int>(m_TextureQueue.size())) {
        int index = m_TextureQueue[m_nQueueRead++];
        CEMFRenderTexture* texture = RenderTexture(index);
        if (!texture) {
            return EMFERR_VALUE_OUT_OF_RANGE;
        }
        texture->m_dwFlags &= ~CEMFRenderTexture::FLAG_QUEUED;
        // A failed load is logged and the loop goes on, so one bad texture does not hold up the
        // rest.
        if (texture->Load(m_TexturesArchive, this) != EMF_OK) {
            emfError("failed to load %d-th texture from archive during loading all cached textures !\n",
                     index);
        }
    }
    EmptyQueue();
    return EMF_OK;
}

// Loads at once, past the queue and without counting a reference; the caller receives the
// texture's own error code.
int CEMFRenderMap::LoadTextureAt(int index) {
    if (!ValidTextureIndex(index)) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    CEMFRenderTexture* texture = RenderTexture(index);
    if (!texture) {
        return EMFERR_MEMORY_ERROR;
    }
    return texture->Load(m_TexturesArchive, this);
}

int CEMFRenderMap::ReloadTextures() {
    for (int index = 0; index < TextureCount(); ++index) {
        CEMFRenderTexture* texture = RenderTexture(index);
        // Textures that nobody references are left alone. Release comes first so that Load builds
        // the texture afresh instead of finding the old one.
        if (texture && texture->m_nRefs > 0) {
            texture->Release(this);
            texture->Load(m_TexturesArchive, this);
        }
    }
    return EMF_OK;
}

IDirect3DTexture8* CEMFRenderMap::FirstLoadedTexture() const {
    for (int index = 0; index < TextureCount(); ++index) {
        CEMFRenderTexture* texture = RenderTexture(index);
        if (texture && texture->IsLoaded()) {
            // Handed out without adding a reference, so it lasts no longer than the map's own
            // texture.
            return texture->m_pTexture;
        }
    }
    return nullptr;
}

int CEMFRenderMap::LoadLiquidsConfig() {
    CMemFile file;
    if (!m_LiquidsArchive.LoadMemFile(file, "config")) {
        emfError("config file not found in liquids archive !\n");
        return EMFERR_FILE_NOT_FOUND;
    }
    return ReadLiquidsConfig(file.GetData(), static_cast<size_t>(file.GetSize()));
}

int CEMFRenderMap::ReadLiquidsConfig(const uint8_t* data, size_t size) {
    std::vector<EMFLiquidRecord> records;
    uint32_t plasmaImages = 0;
    // Plasma image p is entry p + 1 of the liquids archive.
    uint32_t plasmaEntries = m_LiquidsArchive.GetCount() > 0 ? m_LiquidsArchive.GetCount() - 1 : 0;
    int code = emfParseLiquidsConfig(data, size, static_cast<uint32_t>(TextureCount()), plasmaEntries,
                                     records, plasmaImages);
    if (code != EMF_OK) {
        return code;
    }
    for (const EMFLiquidRecord& record : records) {
        // The parser has refused indices beyond the texture count, which is why the result is used
        // without a null test.
        CEMFRenderTexture* texture = RenderTexture(static_cast<int>(record.nTexture));
        if (texture->m_pProcWater) {
            emfTrace(":: warning :: liquids config names texture %u again: the later record holds !\n",
                     record.nTexture);
            texture->FreeWater();
        }
        texture->MakeWater(record, g_pEMFDevice);
    }
    // Only the slots are made here; LoadPlasmaTexture fills one when it is first asked for.
    m_PlasmaImages.assign(plasmaImages, PlasmaImage{});
    return EMF_OK;
}

uint8_t* CEMFRenderMap::LoadPlasmaTexture(int plasma) {
    if (plasma < 0 || plasma >= static_cast<int>(m_PlasmaImages.size())) {
        emfError("plasma_index is out of range: %d of %d !\n", plasma,
                 static_cast<int>(m_PlasmaImages.size()));
        return nullptr;
    }
    PlasmaImage& image = m_PlasmaImages[plasma];
    // All users share one buffer, and each successful call needs its own FreePlasmaTexture. The
    // count is set to 1 only after a successful read, so a failed one is tried again on the next
    // call.
    if (image.refs > 0) {
        ++image.refs;
        return image.grey.data();
    }
    if (!ReadPlasma(plasma, image.grey)) {
        return nullptr;
    }
    image.refs = 1;
    return image.grey.data();
}

bool CEMFRenderMap::ReadPlasma(int plasma, std::vector<uint8_t>& grey) {
    CMemFile file;
    if (!m_LiquidsArchive.LoadMemFileAt(file, plasma + 1)) {
        emfError("failed to load plasma texture from archive at index %d !\n", plasma + 1);
        return false;
    }
    const UINT side = static_cast<UINT>(g_iEMFWaterSize);
    IDirect3DTexture8* picture = nullptr;
    const DWORD filter = D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            g_pEMFDevice, file.GetData(), static_cast<UINT>(file.GetSize()), side, side, 1, 0,
            D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, filter, filter, 0, nullptr, nullptr, &picture))) {
        emfError("failed to create system-memory texture for plasma texture %d !\n", plasma + 1);
        return false;
    }
    // Filled with zeros first: if the picture has another size or cannot be locked, the result is
    // an all-zero image and still counts as read.
    grey.assign(static_cast<size_t>(side) * side, 0);
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // D3DX may choose other dimensions than those asked for. The conversion reads side x side
    // pixels, so a different size must not reach it.
    if (SUCCEEDED(picture->GetLevelDesc(0, &desc)) && desc.Width == side && desc.Height == side &&
        SUCCEEDED(picture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) && locked.pBits) {
        ConvertPlasma(static_cast<const uint8_t*>(locked.pBits), locked.Pitch, desc.Format,
                      static_cast<int>(side), grey.data());
        picture->UnlockRect(0);
    }
    picture->Release();
    return true;
}

bool CEMFRenderMap::ConvertPlasma(const uint8_t* bits, int pitch, D3DFORMAT format, int size, uint8_t* grey) {
    int pixelBytes = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        pixelBytes = 4;
        break;
    case D3DFMT_R5G6B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        pixelBytes = 2;
        break;
    default:
        // The output is left untouched, which for ReadPlasma means the zeros it filled in.
        return false;
    }
    // A mismatch is only logged, as the rows are stepped by the real pitch and padding at their
    // ends is skipped.
    if (pitch != pixelBytes * size) {
        emfTrace("Invalid pitch !\n");
    }
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* out = grey + static_cast<ptrdiff_t>(y) * size;
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = row + x * pixelBytes;
            if (pixelBytes == 4) {
                // The mean covers all four bytes, the top one included: 40, 80, 120 and 255 add up
                // to 495 and give 123.
                out[x] = static_cast<uint8_t>((p[0] + p[1] + p[2] + p[3]) / 4);
                continue;
            }
            const int word = p[0] | (p[1] << 8);
            // The channels are averaged at their own bit width, not widened to 8 bits. A word of
            // 0xFFFF gives (31 + 63 + 31) / 3 = 41 here and 15 in the 4-bit formats below.
            if (format == D3DFMT_R5G6B5) {
                out[x] =
                    static_cast<uint8_t>((((word >> 11) & 0x1F) + ((word >> 5) & 0x3F) + (word & 0x1F)) / 3);
            } else {
                out[x] = static_cast<uint8_t>(
                    (((word >> 12) & 0xF) + ((word >> 8) & 0xF) + ((word >> 4) & 0xF) + (word & 0xF)) / 4);
            }
        }
    }
    return true;
}

void CEMFRenderMap::FreePlasmaTexture(int plasma) {
    if (plasma < 0 || plasma >= static_cast<int>(m_PlasmaImages.size())) {
        return;
    }
    PlasmaImage& image = m_PlasmaImages[plasma];
    if (image.refs >= 2) {
        --image.refs;
    } else if (image.refs == 1) {
        image.refs = 0;
        // The last reference empties the image, so pointers from LoadPlasmaTexture must no longer
        // be used.
        image.grey = {};
    } else {
        emfError("trying to free unallocated plasma image %d !\n", plasma);
    }
}

int CEMFRenderMap::PlasmaReferences(int plasma) const {
    if (plasma < 0 || plasma >= static_cast<int>(m_PlasmaImages.size())) {
        // A bad index looks the same as an image that is not loaded.
        return 0;
    }
    return m_PlasmaImages[plasma].refs;
}

void CEMFRenderMap::FreeWaterObjects() {
    // Drops the images whatever their counts. With the table empty, any later FreePlasmaTexture
    // call returns at its range check.
    m_PlasmaImages.clear();
    for (int index = 0; index < TextureCount(); ++index) {
        if (CEMFRenderTexture* texture = RenderTexture(index)) {
            texture->FreeWater();
        }
    }
}
