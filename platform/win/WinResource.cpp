/*
 * Serves resources from the table linked into the program. A resource handle is the address of its
 * table entry and a data handle is the address of the bytes, so loading and locking copy nothing
 * and there is nothing to free.
 */
#include "platform/win/WinResource.h"

#include "platform/sys/SysPath.h"

#include <charconv>
#include <cstring>

namespace {

// The id a name stands for: a MAKEINTRESOURCE value or a text "#123"; -1 for a plain text name.
long idOf(LPCSTR name) {
    // Must come first: a numeric id is not a readable address, so name[0] may be touched only
    // after this test.
    if (IS_INTRESOURCE(name)) {
        return static_cast<long>(reinterpret_cast<uintptr_t>(name));
    }
    if (name[0] != '#') {
        return -1;
    }
    unsigned value = 0;
    const char* end = name + strlen(name);
    auto [last, ec] = std::from_chars(name + 1, end, value);
    // The digits must fill the whole text and fit 16 bits: "#123" gives 123, while "#", "#12a" and
    // "#70000" give -1.
    return ec == std::errc() && last == end && value <= 0xFFFF ? static_cast<long>(value) : -1;
}

bool typeMatches(const EmbeddedResource& resource, LPCSTR type) {
    if (IS_INTRESOURCE(type)) {
        return false; // every built-in type is named by text
    }
    return sysCompareNoCase(resource.type, type) == 0;
}

// Compares addresses only, so a foreign handle is never dereferenced; LoadResource then returns
// null and SizeofResource 0.
const EmbeddedResource* fromHandle(HRSRC resource) {
    auto* entry = reinterpret_cast<const EmbeddedResource*>(resource);
    for (size_t i = 0; i < g_embeddedResourceCount; ++i) {
        if (&g_embeddedResources[i] == entry) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type) {
    if (!name || !type) {
        return nullptr;
    }
    long id = idOf(name);
    if (id < 0) {
        return nullptr; // built-in resources have ids, not names
    }
    for (size_t i = 0; i < g_embeddedResourceCount; ++i) {
        const EmbeddedResource& resource = g_embeddedResources[i];
        // The first match in table order wins.
        if (resource.id == id && typeMatches(resource, type)) {
            return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(&resource));
        }
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const EmbeddedResource* entry = fromHandle(resource);
    return entry ? const_cast<unsigned char*>(entry->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    const EmbeddedResource* entry = fromHandle(resource);
    return entry ? static_cast<DWORD>(entry->size) : 0;
}

BOOL FreeResource(HGLOBAL) {
    // FALSE is the success value of this call in Win32.
    return FALSE;
}
