#include "ui/IconTexture.h"

#include "engine/TextureManager.h"
#include "logic/DirectoryTable.h"
#include "logic/IndexFiles.h"

#include <cstring>
#include <string>

IDirect3DTexture8* loadIconTexture(int iconIndex, IDirect3DDevice8* device) {
    if (!g_pTextureManager) {
        return nullptr;
    }
    uint8_t record[kIconRecordSize] = {};
    std::string directory;
    if (ReadIconRecord(iconIndex, record) == INDEX_OK && g_pDirectoryTable &&
        g_pDirectoryTable->GetPath("IconsDirectory", directory)) {
        // The name starts at byte 4 and may fill the rest of the record without a terminator, so
        // strnlen bounds it.
        const std::string name(reinterpret_cast<const char*>(record + 4),
                               strnlen(reinterpret_cast<const char*>(record + 4), kIconRecordSize - 4));
        const std::string path = directory + name + ".tga";
        if (IDirect3DTexture8* texture =
                g_pTextureManager->getTexture(path.c_str(), device, -1, 1, D3DFMT_UNKNOWN)) {
            return texture;
        }
    }
    return g_pTextureManager->getTexture("dummy.tga", device, -1, 1, D3DFMT_UNKNOWN);
}
