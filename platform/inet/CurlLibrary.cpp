/*
 * Resolves libcurl's functions at run time into a table of pointers and shares one filled table
 * with the whole process. The first call to curlLibrary() opens the library through
 * loadCurlLibrary() and then runs its global initialisation; callers get the table only when both
 * steps succeed. A missing function undoes the load, so the table is handed out complete or not at
 * all.
 */
#include "platform/inet/CurlLibrary.h"

#include <cstdio>
#include <dlfcn.h>

namespace {

constexpr const char* kCurlName = "libcurl.so.4";

// The pointer type is deduced from the table's field, so the cast follows the declaration in
// curl.h. Only the first missing name is recorded, because error is no longer empty after it.
template <typename Entry> bool take(void* module, const char* name, Entry& entry, std::string& error) {
    entry = reinterpret_cast<Entry>(dlsym(module, name));
    if (!entry && error.empty()) {
        error = std::string("no entry point ") + name;
    }
    return entry != nullptr;
}

bool takeAll(void* module, CurlLibrary& l, std::string& error) {
    bool ok = take(module, "curl_global_init", l.global_init, error);
    // The call stands left of && so that it still runs after an earlier miss.
    ok = take(module, "curl_easy_init", l.easy_init, error) && ok;
    ok = take(module, "curl_easy_setopt", l.easy_setopt, error) && ok;
    ok = take(module, "curl_easy_getinfo", l.easy_getinfo, error) && ok;
    ok = take(module, "curl_easy_pause", l.easy_pause, error) && ok;
    ok = take(module, "curl_easy_strerror", l.easy_strerror, error) && ok;
    ok = take(module, "curl_easy_cleanup", l.easy_cleanup, error) && ok;
    ok = take(module, "curl_multi_init", l.multi_init, error) && ok;
    ok = take(module, "curl_multi_add_handle", l.multi_add_handle, error) && ok;
    ok = take(module, "curl_multi_remove_handle", l.multi_remove_handle, error) && ok;
    ok = take(module, "curl_multi_perform", l.multi_perform, error) && ok;
    ok = take(module, "curl_multi_poll", l.multi_poll, error) && ok;
    ok = take(module, "curl_multi_info_read", l.multi_info_read, error) && ok;
    ok = take(module, "curl_multi_cleanup", l.multi_cleanup, error) && ok;
    ok = take(module, "curl_slist_append", l.slist_append, error) && ok;
    ok = take(module, "curl_slist_free_all", l.slist_free_all, error) && ok;
    ok = take(module, "curl_url", l.url, error) && ok;
    ok = take(module, "curl_url_set", l.url_set, error) && ok;
    ok = take(module, "curl_url_get", l.url_get, error) && ok;
    ok = take(module, "curl_url_cleanup", l.url_cleanup, error) && ok;
    return take(module, "curl_free", l.free, error) && ok;
}

// The library loaded and started; false (said on standard error) when either fails.
bool loadProcessCurl(CurlLibrary& library) {
    std::string error;
    if (!loadCurlLibrary(kCurlName, library, error)) {
        std::fprintf(stderr, "HTTP: %s cannot be used: %s\n", kCurlName, error.c_str());
        return false;
    }
    if (library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "HTTP: %s does not start\n", kCurlName);
        return false;
    }
    return true;
}

} // namespace

bool loadCurlLibrary(const char* name, CurlLibrary& library, std::string& error) {
    // RTLD_NOW makes an unresolvable symbol fail here instead of at some later call; RTLD_LOCAL
    // keeps libcurl's symbols out of the lookups of other libraries.
    void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // Reading dlerror() also clears it, so the result is kept and tested once.
        const char* reason = dlerror();
        error = reason ? reason : "cannot be loaded";
        return false;
    }
    // take() writes only into an empty error, so text left by the caller would hide the name that
    // is missing.
    error.clear();
    if (!takeAll(module, library, error)) {
        // The pointers already taken would dangle once the module is closed.
        library = CurlLibrary{};
        dlclose(module);
        return false;
    }
    return true;
}

const CurlLibrary* curlLibrary() {
    // Loaded once, by the first caller from any thread (the others wait for it).
    static CurlLibrary library;
    // A failure is remembered as well: later calls get null without another attempt.
    static const bool ready = loadProcessCurl(library);
    return ready ? &library : nullptr;
}
