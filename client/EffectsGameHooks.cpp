#include "client/EffectsGameHooks.h"

#include "fx/FxGameHooks.h"
#include "logic/DirectoryTable.h"

#include <cstring>
#include <string>

bool effectsDataDirectory(const char* key, char* out, size_t size) {
    std::string path;
    if (g_pDirectoryTable == nullptr || !g_pDirectoryTable->GetPath(key, path) || path.size() >= size) {
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

void wireEffectsGameHooks() {
    FxGameHooks hooks = fxGameHooks();
    hooks.dataDirectory = effectsDataDirectory;
    setFxGameHooks(hooks);
}
