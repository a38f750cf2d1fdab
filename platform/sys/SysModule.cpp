#include "platform/sys/SysModule.h"

#include "platform/sys/SysPath.h"

#include <dlfcn.h>

#include <string>

HMODULE LoadLibrary(const char* path) {
    if (!path) {
        return nullptr;
    }
    std::string resolved = sysResolvePath(path);
    void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::string line = "LoadLibrary: " + resolved + ": " + (why ? why : "not loaded") + "\n";
        OutputDebugString(line.c_str());
    }
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) {
        return FALSE;
    }
    return dlclose(module) == 0 ? TRUE : FALSE;
}
