#pragma once
// Result codes of the terrain map library and their names. 0 is success; 1 to 7 belong to the map
// base, 256 to 260 to the render map.

enum : int {
    EMF_OK = 0,
    EMFERR_ARCHIVE_COULD_NOT_BE_OPENED = 1,
    EMFERR_FILE_NOT_FOUND = 2,
    EMFERR_INVALID_DATA_FORMAT = 3,
    EMFERR_MEMORY_ERROR = 4,
    EMFERR_NULL_PARAMATER = 5,
    EMFERR_VALUE_OUT_OF_RANGE = 6,
    EMFERR_SEGMENT_LOAD_FAILED = 7,
    EMFERR_EXT_TEXTURE_NOT_LOADED = 256,
    EMFERR_EXT_VERTEX_BUFFER_NOT_CREATED = 257,
    EMFERR_EXT_CANNOT_LOCK_RESOURCE = 258,
    EMFERR_EXT_INVALID_TEXTURE_FORMAT = 259,
    EMFERR_EXT_RENDERING_DEVICE_NOT_SET = 260,
};

// The name of a map base code (0 to 7); "unknown" for any other code.
const char* emfErrorName(int code);
// The name of a render map code (256 to 260); other codes as emfErrorName.
const char* emfErrorNameExt(int code);
