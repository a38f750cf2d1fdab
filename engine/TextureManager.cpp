/*
 * Loads textures and raw images and keeps them in entries, so that later requests can share them.
 * Four maps hold the entries: textures by name or path, textures by id, images, and tile sets. A
 * request looks in its map first; on a miss it reads the archive or a loose file, creates the
 * object and stores an entry. Textures are counted by Direct3D's own reference count, images by a
 * counter in the entry. Entries leave singly when their count falls to 0, or in bulk through
 * clear(), whatever callers still hold.
 */
#include "engine/TextureManager.h"

#include "engine/GameDirectory.h"
#include "engine/LittleEndian.h"

#include "engine/ArchiveFile.h"
#include "engine/DdsTiles.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Both pointers start as null, so code that goes through them needs them set to a manager first.
TextureManager g_TextureManager;
TextureManager* g_pTextureManager = nullptr;
TextureManager* g_pMeshTextureManager = nullptr;

namespace {

constexpr int kTextureRecordSize = 300;
constexpr int kRecordNameOffset = 4;

// Release returns the count that remains, so the loop also uses up the references callers still
// hold, and their pointers are dead afterwards. With a count of 3 it releases three times.
void releaseCompletely(IDirect3DTexture8* texture) {
    if (texture) {
        while (texture->Release() != 0) {
        }
    }
}

// The requested size of a texture made from an archive entry: the device's largest texture when the
// image is larger, else the image's own.
void limitedSize(const uint8_t* bytes, size_t size, IDirect3DDevice8* device, UINT* width, UINT* height) {
    *width = D3DX_DEFAULT;
    *height = D3DX_DEFAULT;
    UINT imageWidth = 0;
    UINT imageHeight = 0;
    const int kind = DetectTextureSize(bytes, size, &imageWidth, &imageHeight);
    D3DCAPS8 caps{};
    // Only DDS and TGA report a size. For the other kinds, or when the caps cannot be read, both
    // values stay at D3DX_DEFAULT and D3DX takes the size from the file.
    if ((kind != 1 && kind != 2) || FAILED(device->GetDeviceCaps(&caps))) {
        return;
    }
    // Each side is limited by itself: a 512 x 128 image on a device with a limit of 256 asks for
    // width 256 and leaves the height at the default, so only the width shrinks.
    if (caps.MaxTextureWidth < imageWidth) {
        *width = caps.MaxTextureWidth;
    }
    if (caps.MaxTextureHeight < imageHeight) {
        *height = caps.MaxTextureHeight;
    }
}

} // namespace

void TextureEntry::clear() {
    releaseCompletely(texture);
    // The pointers are reset as they are released, so clearing an entry twice does no harm.
    texture = nullptr;
    delete[] image.pixels;
    image.pixels = nullptr;
    imageValid = 0;
    for (IDirect3DTexture8* tile : tiles) {
        releaseCompletely(tile);
    }
    tiles.clear();
}

std::string textureKey(const char* path) {
    return pathFileName(path);
}

int DetectTextureSize(const uint8_t* bytes, size_t size, UINT* width, UINT* height) {
    // The height lies at byte 12 and the width at byte 16, four bytes each, so 20 bytes are the
    // least that can be read here.
    if (size >= 20 && std::memcmp(bytes, "DDS ", 4) == 0) {
        *width = readLeU32(bytes + 16);
        *height = readLeU32(bytes + 12);
        return 1;
    }
    // A TGA has no signature at its start, so its depth byte at 16 has to identify it. The DDS
    // test must come first: a DDS image 32 pixels wide also holds 32 at that byte. Sizes are two
    // bytes, low byte first, so 0x00 0x02 means 512.
    if (size >= 17 && (bytes[16] == 24 || bytes[16] == 32)) {
        *width = bytes[12] | (bytes[13] << 8);
        *height = bytes[14] | (bytes[15] << 8);
        return 2;
    }
    // Width and height are left as the caller set them, here and for an unknown format.
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return 3;
    }
    logDebug("unsupported texture format in DetectTextureSize !\n");
    return 0;
}

TextureManager::TextureManager(const char* logPath) {
    if (logPath) {
        setLogPath(logPath);
    }
}

TextureManager::~TextureManager() {
    // The ids have a loop of their own because clearMap takes only the maps keyed by name.
    for (auto& [id, entry] : m_Ids) {
        entry->clear();
        delete entry;
    }
    m_Ids.clear();
    clearMap(m_Names);
    clearMap(m_Images);
    clearMap(m_Tiles);
}

void TextureManager::setLogPath(const char* path) {
    m_LogPath = path ? path : "";
    if (!m_LogPath.empty()) {
        // Deleting the file makes each log start empty, since log() only appends.
        sysDeleteFile(m_LogPath.c_str());
    }
}

void TextureManager::log(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters and the terminating zero.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (!m_LogPath.empty()) {
        // The file is opened and closed for each call, so a line is on its way to disk before the
        // next step runs. When it cannot be opened, the text still goes to the debugger.
        if (FILE* file = sysFopen(m_LogPath.c_str(), "at")) {
            std::fputs(text, file);
            std::fclose(file);
        }
    }
    OutputDebugString(text);
}

template <class Map> void TextureManager::releaseEntriesOf(Map& map, IDirect3DDevice8* device) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second->device == device) {
            it->second->clear();
            delete it->second;
            // erase returns the following element, which keeps the loop valid; the entry is
            // deleted before its node because the map holds only a plain pointer.
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureManager::clearMap(NameMap& map) {
    for (auto& [name, entry] : map) {
        entry->clear();
        delete entry;
    }
    map.clear();
}

// The entry takes over the reference passed in and adds none, so a caller who also returns the
// texture must call AddRef itself. The stored name is cut to 255 characters, while the map key
// keeps its full length.
TextureEntry* TextureManager::newEntry(const char* name, int id, IDirect3DDevice8* device,
                                       IDirect3DTexture8* texture) {
    auto* entry = new TextureEntry{};
    std::snprintf(entry->name, sizeof(entry->name), "%s", name);
    entry->id = id;
    entry->device = device;
    entry->texture = texture;
    return entry;
}

// A hit adds the reference that the caller will own. An entry without a texture counts as a miss.
IDirect3DTexture8* TextureManager::findByName(const std::string& key) {
    auto it = m_Names.find(key);
    if (it == m_Names.end() || !it->second->texture) {
        return nullptr;
    }
    it->second->texture->AddRef();
    return it->second->texture;
}

// Reports through missing whether the archive had no such entry. That case is logged here, so the
// callers log only when the data was found but no texture could be made from it.
IDirect3DTexture8* TextureManager::createFromArchive(const char* entryName, IDirect3DDevice8* device,
                                                     UINT mipLevels, D3DFORMAT format, bool* missing) {
    CMemFile file;
    *missing = !g_pGameArchive || !g_pGameArchive->LoadMemFile(file, entryName);
    if (*missing) {
        log("Failed to load texture file %s...cannot find file\n", entryName);
        return nullptr;
    }
    const auto size = static_cast<size_t>(file.GetSize());
    UINT width = D3DX_DEFAULT;
    UINT height = D3DX_DEFAULT;
    limitedSize(file.GetData(), size, device, &width, &height);
    IDirect3DTexture8* texture = nullptr;
    // D3DX copies the pixels into the new texture, so the file buffer may go at the end of this
    // function. The managed pool lets the texture survive a device reset.
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            device, file.GetData(), static_cast<UINT>(size), width, height, mipLevels, 0, format,
            D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture))) {
        return nullptr;
    }
    return texture;
}

IDirect3DTexture8* TextureManager::getTexture(const char* name, IDirect3DDevice8* device, int id,
                                              UINT mipLevels, D3DFORMAT format) {
    // Any id but -1 takes over the whole request: name and format are then ignored.
    if (id != -1) {
        return getTextureById(id, device, mipLevels);
    }
    if (!name || !*name || !device) {
        return nullptr;
    }
    // Only the file name counts, so "a\wall.tga" and "b\wall.tga" share one entry, loaded from
    // "Textures\wall.tga".
    const std::string key = textureKey(name);
    if (IDirect3DTexture8* texture = findByName(key)) {
        return texture;
    }
    const std::string entryName = "Textures\\" + key;
    bool missing = false;
    IDirect3DTexture8* texture = createFromArchive(entryName.c_str(), device, mipLevels, format, &missing);
    if (!texture) {
        if (!missing) {
            log("Failed to load file %s...failed\n", entryName.c_str());
        }
        return nullptr;
    }
    m_Names.emplace(key, newEntry(key.c_str(), -1, device, texture));
    // Creation left a count of 1, which belongs to the entry; this raises it to 2 for the caller.
    texture->AddRef();
    return texture;
}

// Replaces the directory of the path and keeps its file name: with the override "mods",
// "data\wall.tga" becomes "mods\wall.tga". A separator is added only when the directory lacks one.
std::string TextureManager::overridePath(const char* path) const {
    std::string result = m_szOverrideDir;
    if (!result.empty() && result.back() != '\\' && result.back() != '/') {
        result += '\\';
    }
    return result + textureKey(path);
}

IDirect3DTexture8* TextureManager::createFromFile(const char* path, IDirect3DDevice8* device,
                                                  UINT mipLevels) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                            D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture))) {
        return nullptr;
    }
    return texture;
}

IDirect3DTexture8* TextureManager::addTexture(const char* path, IDirect3DDevice8* device, int id,
                                              UINT mipLevels) {
    if (!path || !*path || !device) {
        return nullptr;
    }
    if (id != -1) {
        return getTextureById(id, device, mipLevels);
    }
    // Without the override the full path is the key, so equal file names in different directories
    // stay apart. The map is shared with getTexture, so a path without a directory can also find a
    // texture that came from the archive.
    const std::string key = m_bOverride ? overridePath(path) : std::string(path);
    if (IDirect3DTexture8* texture = findByName(key)) {
        return texture;
    }
    // A texture found earlier through the retry carries the caller's path.
    if (m_bOverride) {
        if (IDirect3DTexture8* texture = findByName(path)) {
            return texture;
        }
    }
    // Follows the path that really loaded, so the entry is stored under the original path when the
    // retry succeeds.
    std::string loaded = key;
    IDirect3DTexture8* texture = createFromFile(key.c_str(), device, mipLevels);
    if (!texture) {
        log("Adding texture %s...failed\n", key.c_str());
        if (m_bOverride) {
            log("Trying again with original path %s\n", path);
            loaded = path;
            texture = createFromFile(path, device, mipLevels);
        }
        if (!texture) {
            log("...failed\n");
            return nullptr;
        }
    }
    m_Names.emplace(loaded, newEntry(loaded.c_str(), -1, device, texture));
    texture->AddRef();
    return texture;
}

IDirect3DTexture8* TextureManager::getTextureById(int id, IDirect3DDevice8* device, UINT mipLevels) {
    if (TextureEntry* entry = findTextureById(id)) {
        return entry->texture;
    }
    uint8_t record[kTextureRecordSize] = {};
    // The reader is tested before it is called, and a result other than 0 ends the request before
    // anything is loaded.
    if (!m_readTextureRecord || m_readTextureRecord(id, record) != 0 || !device) {
        return nullptr;
    }
    // Ends the name even when the record fills up to its last byte. It then has at most 295
    // characters, and with "Textures\" and ".tga" it still fits into the 320 bytes below.
    record[kTextureRecordSize - 1] = 0;
    const char* name = reinterpret_cast<const char*>(record + kRecordNameOffset);
    char entryName[320];
    std::snprintf(entryName, sizeof(entryName), "Textures\\%s.tga", name);
    bool missing = false;
    IDirect3DTexture8* texture = createFromArchive(entryName, device, mipLevels, D3DFMT_UNKNOWN, &missing);
    if (!texture) {
        if (!missing) {
            log("Failed to load file %s\n", entryName);
        }
        return nullptr;
    }
    m_Ids.emplace(id, newEntry(name, id, device, texture));
    texture->AddRef();
    return texture;
}

TextureEntry* TextureManager::findTextureById(int id) {
    if (id == 0) {
        return nullptr;
    }
    auto it = m_Ids.find(id);
    return it == m_Ids.end() ? nullptr : it->second;
}

// Gives back one reference, but only for a texture found in the name map; others are left
// untouched. After one getTexture the count is 2, so one release leaves 1 and the entry stays for
// the next request.
int TextureManager::releaseTexture(IDirect3DTexture8* texture) {
    for (auto it = m_Names.begin(); texture && it != m_Names.end(); ++it) {
        TextureEntry* entry = it->second;
        if (entry->texture != texture) {
            continue;
        }
        if (texture->Release() == 0) {
            entry->texture = nullptr; // already gone: clearing must not release it again
            entry->clear();
            delete entry;
            m_Names.erase(it);
        }
        // Leaving the loop here matters: after the erase the iterator must not be advanced.
        break;
    }
    return 0;
}

// Searches the name map only, so id textures and tiles give null. The returned text belongs to the
// entry and ends with it.
const char* TextureManager::getTextureName(IDirect3DTexture8* texture) const {
    for (const auto& [name, entry] : m_Names) {
        if (entry->texture == texture) {
            return entry->name;
        }
    }
    return nullptr;
}

// The name must be the exact key of the map, as it is not reduced to a file name here. One
// reference is given back, so true means that the name was found, not that the texture is gone.
bool TextureManager::removeTexture(const char* name) {
    auto it = name ? m_Names.find(name) : m_Names.end();
    if (it == m_Names.end()) {
        return false;
    }
    TextureEntry* entry = it->second;
    if (!entry->texture || entry->texture->Release() == 0) {
        entry->texture = nullptr;
        entry->clear();
        delete entry;
        m_Names.erase(it);
    }
    return true;
}

// The id map's counterpart of releaseTexture, but it returns the references left, or -1 when no
// entry holds the texture.
int TextureManager::releaseIdTexture(IDirect3DTexture8* texture) {
    for (auto it = m_Ids.begin(); texture && it != m_Ids.end(); ++it) {
        TextureEntry* entry = it->second;
        if (entry->texture != texture) {
            continue;
        }
        const ULONG left = texture->Release();
        if (left == 0) {
            entry->texture = nullptr;
            entry->clear();
            delete entry;
            m_Ids.erase(it);
        }
        return static_cast<int>(left);
    }
    return -1;
}

int TextureManager::loadDdsTexture(const char* name, std::vector<IDirect3DTexture8*>& list) {
    const std::string key = name ? textureKey(name) : std::string();
    auto it = m_Tiles.find(key);
    if (it == m_Tiles.end()) {
        // The entry is stored before the tiles are loaded and stays whatever LoadDDS achieves, so
        // a name is tried once and an image without tiles gives 0 again. The device is recorded so
        // that releaseDeviceTextures can find the entry.
        TextureEntry* entry = newEntry(key.c_str(), -1, g_pD3DDevice, nullptr);
        it = m_Tiles.emplace(key, entry);
        LoadDDS(key.c_str(), entry->tiles);
    }
    // The old contents of the list are dropped without a release, since the tiles are handed out
    // without added references and remain the entry's.
    std::vector<IDirect3DTexture8*>().swap(list);
    list.reserve(16);
    list.insert(list.end(), it->second->tiles.begin(), it->second->tiles.end());
    return static_cast<int>(list.size());
}

uint8_t* TextureManager::addImageFromArchive(const char* name) {
    if (!name) {
        return nullptr;
    }
    const std::string key = textureKey(name);
    auto it = m_Images.find(key);
    if (it != m_Images.end()) {
        // Images are no Direct3D objects, so users are counted here. The pixel pointer doubles as
        // the handle for getImage and releaseImage.
        ++it->second->imageReferences;
        return it->second->image.pixels;
    }
    const std::string entryName = "Textures\\" + key;
    CMemFile file;
    if (!g_pGameArchive || !g_pGameArchive->LoadMemFile(file, entryName.c_str())) {
        log("Cannot find texture %s in archive\n", entryName.c_str());
        return nullptr;
    }
    // An image entry has no device, and releaseDeviceTextures does not visit its map, so images
    // outlive the device.
    TextureEntry* entry = newEntry(key.c_str(), -1, nullptr, nullptr);
    if (!readTgaFromMemory(file.GetData(), static_cast<size_t>(file.GetSize()), key.c_str(), &entry->image)) {
        log("Adding texture %s...failed\n", key.c_str());
        delete entry;
        return nullptr;
    }
    entry->imageValid = 1;
    entry->imageReferences = 1;
    m_Images.emplace(key, entry);
    return entry->image.pixels;
}

uint8_t* TextureManager::addImageFromFile(const char* path) {
    if (!path || !*path) {
        return nullptr;
    }
    // Uses the same key rule as addTexture, but there is no second try with the original path.
    const std::string key = m_bOverride ? overridePath(path) : std::string(path);
    auto it = m_Images.find(key);
    if (it != m_Images.end()) {
        ++it->second->imageReferences;
        return it->second->image.pixels;
    }
    TextureEntry* entry = newEntry(key.c_str(), -1, nullptr, nullptr);
    if (!readTgaFile(key.c_str(), &entry->image)) {
        log("Adding texture %s...failed\n", key.c_str());
        delete entry;
        return nullptr;
    }
    entry->imageValid = 1;
    entry->imageReferences = 1;
    m_Images.emplace(key, entry);
    return entry->image.pixels;
}

// A linear search by pixel address; a null handle matches nothing.
TextureEntry* TextureManager::findImageEntry(const uint8_t* handle) {
    for (auto& [name, entry] : m_Images) {
        if (handle && entry->image.pixels == handle) {
            return entry;
        }
    }
    return nullptr;
}

bool TextureManager::getImage(const uint8_t* handle, TgaImage* record) {
    TextureEntry* entry = findImageEntry(handle);
    if (!entry || !record) {
        return false;
    }
    *record = entry->image;
    return true;
}

int TextureManager::releaseImage(const uint8_t* handle) {
    for (auto it = m_Images.begin(); handle && it != m_Images.end(); ++it) {
        TextureEntry* entry = it->second;
        if (entry->image.pixels != handle) {
            continue;
        }
        // With two users the first call returns 1 and keeps the pixels, the second frees them and
        // returns 0. An unknown handle gives 0 as well.
        if (--entry->imageReferences > 0) {
            return entry->imageReferences;
        }
        entry->clear();
        delete entry;
        m_Images.erase(it);
        return 0;
    }
    return 0;
}

void TextureManager::setDirectoryOverride(const char* directory) {
    // An empty directory leaves the current override in force; switching it off takes
    // clearDirectoryOverride.
    if (!directory || !*directory) {
        return;
    }
    std::snprintf(m_szOverrideDir, sizeof(m_szOverrideDir), "%s", directory);
    m_bOverride = 1;
}

// Empties the name map only; ids, images and tiles stay. Texture pointers that callers got by name
// or path must not be used afterwards.
void TextureManager::releaseAll() {
    clearMap(m_Names);
}

// Id textures and tiles go too: each texture holds its device, and a device kept past its release
// would only be destroyed by this manager's destructor at exit, after the platform layer is gone.
bool TextureManager::releaseDeviceTextures(IDirect3DDevice8* device) {
    releaseEntriesOf(m_Names, device);
    releaseEntriesOf(m_Ids, device);
    releaseEntriesOf(m_Tiles, device);
    return true;
}
