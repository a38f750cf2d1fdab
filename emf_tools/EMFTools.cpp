/*
 * Takes paths apart, joins them again and sends formatted messages to the debugger output.
 * emfMakePath splits the given path into four strings, lets non-null arguments override single
 * parts and joins the result into the caller's buffer. emfTrace and emfError both go through
 * writeFormatted and differ in the prefix they pass; emfMakePath itself reports an oversized
 * result with emfError.
 */
#include "emf_tools/EMFTools.h"

#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct PathParts {
    std::string drive;
    std::string dir;
    std::string fname;
    std::string ext;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

PathParts splitPath(const char* path) {
    PathParts parts;
    std::string rest = path ? path : "";
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    size_t slash = rest.find_last_of("\\/");
    if (slash != std::string::npos) {
        parts.dir = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    // The directory is already cut off here, so a dot in a directory name is not taken for an
    // extension: "c:\maps.old\land" gives "c:", "\maps.old\", "land" and no extension.
    size_t dot = rest.find_last_of('.');
    if (dot != std::string::npos) {
        parts.ext = rest.substr(dot);
        rest.erase(dot);
    }
    parts.fname = rest;
    return parts;
}

std::string joinPath(const PathParts& parts) {
    std::string out;
    if (!parts.drive.empty()) {
        out += parts.drive;
        if (parts.drive.back() != ':') {
            out += ':';
        }
    }
    if (!parts.dir.empty()) {
        out += parts.dir;
        if (!isSeparator(parts.dir.back())) {
            out += '\\';
        }
    }
    out += parts.fname;
    if (!parts.ext.empty()) {
        if (parts.ext.front() != '.') {
            out += '.';
        }
        out += parts.ext;
    }
    return out;
}

void writeFormatted(const char* prefix, const char* format, va_list args) {
    char buffer[1024];
    size_t used = std::strlen(prefix);
    std::memcpy(buffer, prefix, used + 1);
    // Longer text is cut to the space left after the prefix and still ends in a zero.
    std::vsnprintf(buffer + used, sizeof(buffer) - used, format, args);
    OutputDebugString(buffer);
}

} // namespace

char* emfMakePath(char* out, size_t outSize, const char* path, const char* drive, const char* dir,
                  const char* fname, const char* ext) {
    if (!out || outSize == 0) {
        return out;
    }
    // The parts are copies, so out may be the same buffer as one of the inputs.
    PathParts parts = splitPath(path);
    if (drive) {
        parts.drive = drive;
    }
    if (dir) {
        parts.dir = dir;
    }
    if (fname) {
        parts.fname = fname;
    }
    if (ext) {
        parts.ext = ext;
    }
    std::string joined = joinPath(parts);
    // An equal length is refused as well, because the terminating zero needs one more byte.
    if (joined.size() >= outSize) {
        emfError("path %s does not fit into %zu bytes !\n", joined.c_str(), outSize);
        out[0] = '\0';
        return out;
    }
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return out;
}

void emfTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted("", format, args);
    va_end(args);
}

void emfError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted("\n:: error ::\n\t", format, args);
    va_end(args);
}
