#pragma once
// Direct3D textures shared by every user of the client: by bare file name (from the game archive's
// "Textures" directory), by loose file path, and by id from the texture index; raw TGA images for
// the collision pictures; large DDS images cut into 256 x 256 tiles for cards limited to 256.
//
// Reference rule: an entry keeps one texture reference of its own; every successful getTexture or
// addTexture hands one to the caller and releaseTexture takes one back. A texture therefore stays
// loaded until releaseAll, releaseDeviceTextures or the destructor; id textures and tiles until
// releaseDeviceTextures or the destructor.

#include "engine/TgaImage.h"
#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TextureEntry {
    char name[256];
    int32_t id; // -1 for name, image and tile entries
    IDirect3DDevice8* device;
    uint8_t imageValid;
    TgaImage image;
    int imageReferences;
    IDirect3DTexture8* texture;
    std::vector<IDirect3DTexture8*> tiles; // row by row

    // Releases the texture and every tile until no reference is left and frees the image pixels.
    void clear();
};

// Reads texture record n of the texture index (300 bytes, the name at byte 4); 0 on success. The
// game logic provides it at start-up.
using TextureRecordReader = int (*)(int n, uint8_t* record);

class TextureManager {
public:
    // logPath: the log file, deleted here and appended to by every log line; null logs to the
    // debugger output only (until setLogPath).
    explicit TextureManager(const char* logPath = nullptr);
    virtual ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    void setLogPath(const char* path);
    void setTextureRecordReader(TextureRecordReader reader) { m_readTextureRecord = reader; }

    IDirect3DTexture8* getTexture(const char* name, IDirect3DDevice8* device, int id, UINT mipLevels,
                                  D3DFORMAT format);
    IDirect3DTexture8* addTexture(const char* path, IDirect3DDevice8* device, int id, UINT mipLevels);
    IDirect3DTexture8* getTextureById(int id, IDirect3DDevice8* device, UINT mipLevels);
    TextureEntry* findTextureById(int id);
    int releaseTexture(IDirect3DTexture8* texture);
    const char* getTextureName(IDirect3DTexture8* texture) const;
    bool removeTexture(const char* name);
    int releaseIdTexture(IDirect3DTexture8* texture);

    int loadDdsTexture(const char* name, std::vector<IDirect3DTexture8*>& list);

    uint8_t* addImageFromArchive(const char* name);
    uint8_t* addImageFromFile(const char* path);
    bool getImage(const uint8_t* handle, TgaImage* record);
    int releaseImage(const uint8_t* handle);
    TextureEntry* findImageEntry(const uint8_t* handle);

    void setDirectoryOverride(const char* directory);
    void clearDirectoryOverride() { m_bOverride = 0; }
    void releaseAll();
    bool releaseDeviceTextures(IDirect3DDevice8* device);

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int nameCount() const { return static_cast<int>(m_Names.size()); }
    int idCount() const { return static_cast<int>(m_Ids.size()); }
    int imageCount() const { return static_cast<int>(m_Images.size()); }
    int tileEntryCount() const { return static_cast<int>(m_Tiles.size()); }

private:
    using NameMap = std::multimap<std::string, TextureEntry*>; // byte-wise order, case matters
    using IdMap = std::multimap<int32_t, TextureEntry*>;

    std::string overridePath(const char* path) const;
    IDirect3DTexture8* findByName(const std::string& key);
    IDirect3DTexture8* createFromArchive(const char* entryName, IDirect3DDevice8* device, UINT mipLevels,
                                         D3DFORMAT format, bool* missing);
    IDirect3DTexture8* createFromFile(const char* path, IDirect3DDevice8* device, UINT mipLevels);
    TextureEntry* newEntry(const char* name, int id, IDirect3DDevice8* device, IDirect3DTexture8* texture);
    static void clearMap(NameMap& map);
    // Releases completely and removes the entries of the device.
    template <class Map> static void releaseEntriesOf(Map& map, IDirect3DDevice8* device);

    char m_szOverrideDir[256] = {};
    uint8_t m_bOverride = 0;
    IdMap m_Ids;
    NameMap m_Names;
    NameMap m_Images;
    NameMap m_Tiles;
    std::string m_LogPath;
    TextureRecordReader m_readTextureRecord = nullptr;
};

// Kind 1 DDS, 2 TGA (with their sizes), 3 BMP (no size), 0 anything else (logged).
int DetectTextureSize(const uint8_t* bytes, size_t size, UINT* width, UINT* height);
// The file name and extension of a path ("\" and "/" end directories, a drive is dropped).
std::string textureKey(const char* path);

extern TextureManager g_TextureManager;
extern TextureManager* g_pTextureManager;
extern TextureManager* g_pMeshTextureManager;
