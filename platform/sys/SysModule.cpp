/*
 * Wraps dlopen, dlsym and dlclose behind the Windows library calls. The HMODULE is the dlopen
 * handle itself and dlopen counts references, so a successful load or hold is balanced by one
 * FreeLibrary.
 */
#include "platform/sys/SysModule.h"

#include "platform/sys/SysPath.h"

#include <dlfcn.h>

#include <string>

namespace {

// Null when it cannot be loaded, with a debugger-output line when report is set.
HMODULE loadLibrary(const char* path, bool report) {
    if (!path) {
        return nullptr;
    }
    std::string resolved = sysResolvePath(path);
    void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror forgets its message once read, so it is fetched once, straight after the failed
    // dlopen.
    const char* why = handle ? nullptr : dlerror();
    if (!handle && report) {
        std::string line = "LoadLibrary: " + resolved + ": " + (why ? why : "not loaded") + "\n";
        OutputDebugString(line.c_str());
    }
    return static_cast<HMODULE>(handle);
}

} // namespace

HMODULE LoadLibrary(const char* path) {
    return loadLibrary(path, true);
}

HMODULE sysLoadLibraryQuietly(const char* path) {
    return loadLibrary(path, false);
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

HMODULE sysHoldModuleOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return nullptr;
    }
    // RTLD_NOLOAD maps nothing new: it gives a handle, and one more reference, only for a library
    // already loaded.
    return static_cast<HMODULE>(dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD));
}
