/*
 * Turns result codes into fixed name strings, with the render map lookup falling back to the map
 * base one.
 */
#include "emf_tools/EMFErrors.h"

#include <array>

const char* emfErrorName(int code) {
    // The index is the code itself, so the order must match the enum.
    static constexpr std::array<const char*, 8> kNames = {
        "EMF_OK",
        "EMFERR_ARCHIVE_COULD_NOT_BE_OPENED",
        "EMFERR_FILE_NOT_FOUND",
        "EMFERR_INVALID_DATA_FORMAT",
        "EMFERR_MEMORY_ERROR",
        "EMFERR_NULL_PARAMATER",
        "EMFERR_VALUE_OUT_OF_RANGE",
        "EMFERR_SEGMENT_LOAD_FAILED",
    };
    if (code < 0 || code >= static_cast<int>(kNames.size())) {
        return "unknown";
    }
    return kNames[code];
}

const char* emfErrorNameExt(int code) {
    static constexpr std::array<const char*, 5> kNames = {
        "EMFERR_EXT_TEXTURE_NOT_LOADED",       "EMFERR_EXT_VERTEX_BUFFER_NOT_CREATED",
        "EMFERR_EXT_CANNOT_LOCK_RESOURCE",     "EMFERR_EXT_INVALID_TEXTURE_FORMAT",
        "EMFERR_EXT_RENDERING_DEVICE_NOT_SET",
    };
    const int first = EMFERR_EXT_TEXTURE_NOT_LOADED;
    // Codes are shifted to start at 0: 258 gives index 2, EMFERR_EXT_CANNOT_LOCK_RESOURCE.
    if (code >= first && code < first + static_cast<int>(kNames.size())) {
        return kNames[code - first];
    }
    return emfErrorName(code);
}
