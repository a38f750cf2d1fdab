/*
 * Holds one map texture, either a plain picture or procedural water. Load reads the archive entry
 * and LoadFromMemory picks the path by kind: a picture goes to D3DX at a reduced or clamped size,
 * while water needs MakeWater first and takes its heights from the picture. m_pTexture is set only
 * when loading succeeds and so doubles as the loaded flag; for water it is borrowed from the
 * ProcWater object. UpdateWater then animates the water, and Release undoes a load.
 */
#include "emf_tools/EMFRenderTexture.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFReader.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFSettings.h"
#include "emf_tools/EMFTools.h"
#include "engine/ArchiveFile.h"
#include "engine/FrameTimer.h"
#include "engine/MemFile.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kDdsMagic = 0x20534444; // "DDS "
// Bytes an entry needs for its size fields (a DDS width ends at byte 20).
constexpr size_t kSizeFieldsEnd = 20;
// The procedural water runs this many steps per second.
constexpr double kWaterStepsPerSecond = 5.0;
// Water pictures larger than this are not animated.
constexpr int kLargestAnimatedWater = 2048;

} // namespace

int emfDetectTextureSize(const uint8_t* data, size_t size, int& width, int& height) {
    width = 0;
    height = 0;
    if (!data || size < kSizeFieldsEnd) {
        emfTrace("unsupported texture format in DetectTextureSize !\n");
        return EMFERR_EXT_INVALID_TEXTURE_FORMAT;
    }
    // The magic must be tested before the TGA depth byte: a DDS file 32 pixels wide also has 32 at
    // byte 16. DDS stores the height, at 12, before the width, at 16.
    if (readLeU32(data) == kDdsMagic) {
        // Sizes beyond an int are larger than any device takes: they are clamped like any other.
        width = static_cast<int>(std::min<uint32_t>(readLeU32(data + 16), INT32_MAX));
        height = static_cast<int>(std::min<uint32_t>(readLeU32(data + 12), INT32_MAX));
        return EMF_OK;
    }
    if (data[16] != 24 && data[16] != 32) {
        emfTrace("unsupported texture format in DetectTextureSize !\n");
        return EMFERR_EXT_INVALID_TEXTURE_FORMAT;
    }
    width = readLeU16(data + 12);
    height = readLeU16(data + 14);
    return EMF_OK;
}

CEMFRenderTexture::CEMFRenderTexture() {
    D3DXMatrixIdentity(&m_matScroll);
}

CEMFRenderTexture::~CEMFRenderTexture() {
    // The water's texture belongs to m_pProcWater, so releasing it here would give up a reference
    // this object does not hold.
    if (m_pTexture && !IsWater()) {
        m_pTexture->Release();
    }
}

// The kind and the water object are checked before the archive is read. A loaded texture is
// refused because overwriting m_pTexture would lose its reference.
int CEMFRenderTexture::Load(CArchiveFile& textures, CEMFRenderMap* map) {
    if (IsLoaded()) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    if (m_iKind != KIND_MAP && m_iKind != KIND_WATER) {
        return EMFERR_EXT_INVALID_TEXTURE_FORMAT;
    }
    if (IsWater() && !m_pProcWater) {
        return EMFERR_NULL_PARAMATER;
    }
    CMemFile file;
    if (!textures.LoadMemFileAt(file, m_nEntry)) {
        emfError("failed to load texture %d from archive !\n", m_nEntry);
        return EMFERR_FILE_NOT_FOUND;
    }
    return LoadFromMemory(file.GetData(), static_cast<size_t>(file.GetSize()), map);
}

int CEMFRenderTexture::LoadFromMemory(const uint8_t* data, size_t size, CEMFRenderMap* map) {
    if (IsLoaded()) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    switch (m_iKind) {
    case KIND_MAP:
        return LoadImage(data, size);
    case KIND_WATER:
        return LoadWater(data, size, map);
    default:
        return EMFERR_EXT_INVALID_TEXTURE_FORMAT;
    }
}

int CEMFRenderTexture::LoadImage(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    emfDetectTextureSize(data, size, width, height);
    DWORD filter = D3DX_FILTER_NONE;
    // A 512 x 256 picture at detail 2 becomes 256 x 128; below 2 the size is left alone.
    if (g_iEMFTextureDetail >= 2) {
        width /= g_iEMFTextureDetail;
        height /= g_iEMFTextureDetail;
        filter = D3DX_FILTER_POINT | D3DX_FILTER_MIRROR;
    }
    // Each side is clamped on its own, so the proportions can change: 1024 x 256 with limits of
    // 512 becomes 512 x 256.
    if (width > g_iEMFMaxTextureWidth || height > g_iEMFMaxTextureHeight) {
        width = std::min(width, g_iEMFMaxTextureWidth);
        height = std::min(height, g_iEMFMaxTextureHeight);
        filter = D3DX_FILTER_POINT | D3DX_FILTER_MIRROR;
    }
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        g_pEMFDevice, data, static_cast<UINT>(size), static_cast<UINT>(width), static_cast<UINT>(height), 0,
        0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, filter, filter, 0, nullptr, nullptr, &m_pTexture);
    if (FAILED(result)) {
        m_pTexture = nullptr;
        emfError("failed to load texture from file in memory !\n");
        return EMFERR_EXT_TEXTURE_NOT_LOADED;
    }
    return EMF_OK;
}

int CEMFRenderTexture::LoadWater(const uint8_t* data, size_t size, CEMFRenderMap* map) {
    if (!m_pProcWater) {
        return EMFERR_NULL_PARAMATER;
    }
    if (!m_pProcWater->CreateTexture(g_iEMFWaterSize)) {
        emfError("cannot create water texture of size %d !\n", g_iEMFWaterSize);
        return EMFERR_EXT_TEXTURE_NOT_LOADED;
    }
    // m_pTexture is still null here, so a failure leaves the texture unloaded and only the water's
    // own texture has to go.
    if (!LoadBackground(data, size)) {
        m_pProcWater->Release();
        return EMFERR_EXT_TEXTURE_NOT_LOADED;
    }
    m_pProcWater->m_fFrequency = m_Water.fRippleFrequency;
    m_pProcWater->m_fAlphaDepth = m_Water.fAlphaDepth;
    m_pProcWater->m_fBrightnessDepth = m_Water.fBrightnessDepth;
    m_pProcWater->m_fAmplitude = m_Water.fRippleAmplitude;
    m_pProcWater->m_fWaveSpeed = m_Water.fWaveSpeed * 5.0f;
    m_pTexture = m_pProcWater->Texture();
    // Missing plasma is not a failure: the water still loads and scrolls, but UpdateWater does not
    // rewrite its picture.
    if (map) {
        if (uint8_t* plasma = map->LoadPlasmaTexture(static_cast<int>(m_Water.nPlasma))) {
            m_pProcWater->AttachPlasma(plasma);
        }
    }
    return EMF_OK;
}

// The picture is only input for LoadHeights, so it lives in system memory with a single level and
// is released whether or not that call succeeds.
bool CEMFRenderTexture::LoadBackground(const uint8_t* data, size_t size) {
    const UINT side = static_cast<UINT>(g_iEMFWaterSize);
    IDirect3DTexture8* picture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(g_pEMFDevice, data, static_cast<UINT>(size), side, side, 1,
                                                   0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE,
                                                   D3DX_FILTER_NONE, 0, nullptr, nullptr, &picture))) {
        emfError("failed to load texture from file in memory !\n");
        return false;
    }
    bool loaded = m_pProcWater->LoadHeights(picture);
    picture->Release();
    if (!loaded) {
        emfError("cannot load background water texture !\n");
    }
    return loaded;
}

void CEMFRenderTexture::Release(CEMFMap* map) {
    if (!IsWater()) {
        if (m_pTexture) {
            ULONG left = m_pTexture->Release();
            if (left != 0) {
                emfError("texture %d is still allocated !\n", m_nEntry);
            }
            m_pTexture = nullptr;
        }
        return;
    }
    // Only a loaded water texture holds a reference on its plasma image.
    auto* renderMap = dynamic_cast<CEMFRenderMap*>(map);
    if (m_pProcWater) {
        if (m_pProcWater->Plasma() && renderMap) {
            renderMap->FreePlasmaTexture(static_cast<int>(m_Water.nPlasma));
        }
        // The ProcWater object itself outlives this call, so the water can be loaded again until
        // FreeWater deletes it.
        m_pProcWater->Release();
    }
    m_pTexture = nullptr;
    emfTrace(":: info :: releasing water %d !\n", m_nEntry);
}

int CEMFRenderTexture::UpdateWater() {
    if (!IsWater() || !m_pProcWater || IsQueued()) {
        return 1;
    }
    const double now = g_FrameTimer.GetSeconds();
    // The step uses the time really passed, not the interval, so late calls do not slow the water:
    // 0.1 s gives 0.5 steps and 0.4 s gives 2.
    if (now - m_dLastWaterUpdate > g_dEMFWaterInterval) {
        const double since = now - m_dLastWaterUpdate;
        m_dLastWaterUpdate = now;
        m_pProcWater->BuildWaveTables();
        if (m_pProcWater->Plasma() && g_iEMFWaterSize <= kLargestAnimatedWater) {
            m_pProcWater->Update(since * kWaterStepsPerSecond);
        }
    }
    const float factor = static_cast<float>(g_FrameTimer.GetFrameFactor());
    // Outside the interval test, so the scroll advances on each call that gets this far. Direct3D
    // takes the translation of two-dimensional texture coordinates from the third row.
    m_matScroll._31 += factor * m_Water.fScrollU;
    m_matScroll._32 += factor * m_Water.fScrollV;
    return 0;
}

void CEMFRenderTexture::MakeWater(const EMFLiquidRecord& record, IDirect3DDevice8* device) {
    m_iKind = KIND_WATER;
    m_Water = record;
    D3DXMatrixIdentity(&m_matScroll);
    m_pProcWater = std::make_unique<ProcWater>(device);
}

// The borrowed m_pTexture is dropped first, as it would dangle once the water is gone. Afterwards
// a load fails until MakeWater runs again.
void CEMFRenderTexture::FreeWater() {
    if (!m_pProcWater) {
        return;
    }
    m_pTexture = nullptr;
    m_pProcWater->Release();
    m_pProcWater->TraceDestructor();
    m_pProcWater.reset();
}
