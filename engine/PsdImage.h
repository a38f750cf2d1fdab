#pragma once
// Layered Photoshop images for the character skins: the layer records and layer pixels of an 8-bit
// RGB PSD (not its merged image), switched on and tinted by appearance slot, and painted into a
// locked Direct3D texture.

#include "platform/d3d8/d3d8.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PsdLayerRecord {
    int32_t top, left, bottom, right;
    uint32_t channelLengths[4]; // channels -1, 0, 1, 2
    std::string name;
};

struct PsdLayer {
    uint32_t channelLengths[4];
    std::vector<uint8_t> red, green, blue, alpha; // width x height each, row by row
    int32_t pixelCount;
    int32_t width, height;
    int32_t left, top;
    bool enabled;
    std::string name;   // upper-cased
    uint32_t tintColor; // 0x00RRGGBB
    bool tinted;

    void SetName(const std::string& layerName);
    bool Matches(const std::string& upperPrefix) const;
};

class PsdImage {
public:
    PsdImage() = default;
    ~PsdImage() = default;
    PsdImage(const PsdImage&) = delete;
    PsdImage& operator=(const PsdImage&) = delete;

    // 1 on success; 0 for a missing entry or file (the image stays as it was) or for data that does
    // not hold what its header promises (logged; the image is left empty).
    int LoadFromArchive(const char* entryName);
    int Load(const char* path);
    int LoadFromMemory(const uint8_t* data, size_t size);
    PsdLayer* AddLayer(const PsdLayerRecord& record);

    void EnableAllLayers(bool value);
    void EnableLayer(const char* prefix, int n, bool value);
    int CountLayers(const char* prefix) const;
    void SetLayerColor(const char* prefix, uint32_t color);
    void ClearLayerColor(const char* prefix);
    PsdLayer* FindLayer(const char* prefix) const;
    void FindAndEnableLayer(const char* prefix, bool value);
    PsdLayer* FindLayerByEnable(const char* prefix, bool enabled) const;
    PsdLayer* GetLayer(int n) const; // counting from 1

    // Paints the enabled layers, bottom first, into level 0 of the texture; see the .cpp.
    HRESULT RenderLayers(void* unused, IDirect3DTexture8* texture);

    int layerCount() const { return static_cast<int>(m_Layers.size()); }
    int width() const { return m_iWidth; }
    int height() const { return m_iHeight; }
    bool loaded() const { return m_bLoaded; }

private:
    void paintLayer(const PsdLayer& layer, uint8_t* bits, int pitch, bool wide, int limitX, int limitY) const;

    std::vector<std::unique_ptr<PsdLayer>> m_Layers; // file order: the first is the bottom layer
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    bool m_bLoaded = false;
};

// The Direct3D 8 name of a surface format ("D3DFMT_R5G6B5" for 23), "(not found)" otherwise.
const char* FormatName(uint32_t format);
const char* psdColorModeName(int mode);

extern PsdImage g_RaceImageA;
extern PsdImage g_RaceImageB;
extern PsdImage g_RaceImageC;
extern PsdImage* g_pRaceImage;

// The layered image a player race's skin is painted from: A for race 0, C for race 3, B for every other.
PsdImage& raceImageFor(int32_t race);
// The image the character creation screens count a race's variants in: B for race 1, C for race 3, A
// for every other. Painting the skin then takes raceImageFor's; the two differ only for races without a
// model of their own.
PsdImage& creationRaceImageFor(int32_t race);
