#include "platform/d3d8/gl/D3D8GLBackend.h"

#include <array>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace {

constexpr std::array<const char*, 2> kDriverNames = {"libEGL_mesa.so.0", "swrast_dri.so"};

using DriverPaths = std::array<std::string, kDriverNames.size()>;

std::array<std::atomic<bool>, kDriverNames.size()> g_pinned{};

bool endsWith(const std::string& path, const char* name) {
    const size_t length = std::strlen(name);
    return path.size() >= length && path.compare(path.size() - length, length, name) == 0;
}

// Only copies the paths of the driver's libraries: the C library holds its list lock while this
// runs, and a loader call from here would wait for the loader lock, which another thread's dlopen of
// a new library holds while it waits for the list lock.
int findDriver(struct dl_phdr_info* info, size_t, void* data) {
    DriverPaths& paths = *static_cast<DriverPaths*>(data);
    const std::string path = info->dlpi_name ? info->dlpi_name : "";
    for (size_t i = 0; i < kDriverNames.size(); ++i) {
        if (paths[i].empty() && endsWith(path, kDriverNames[i])) {
            paths[i] = path;
        }
    }
    return 0;
}

bool allPinned() {
    for (const std::atomic<bool>& pinned : g_pinned) {
        if (!pinned.load()) {
            return false;
        }
    }
    return true;
}

} // namespace

void d3d8GLPinDriver() {
    if (allPinned()) {
        return;
    }
    DriverPaths paths;
    dl_iterate_phdr(findDriver, &paths);
    for (size_t i = 0; i < kDriverNames.size(); ++i) {
        // The handle is kept on purpose: RTLD_NODELETE keeps the library mapped for good.
        if (!paths[i].empty() && !g_pinned[i].load() &&
            dlopen(paths[i].c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr) {
            g_pinned[i].store(true);
        }
    }
}
