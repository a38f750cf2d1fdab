#pragma once
// The terrain map library's small tools: path assembly, its two log writers and the cell of a grid.

#include <cstddef>

// Splits path into drive ("c:"), directory (up to the last separator), file name and extension (from
// the last dot), replaces every part whose argument is not null, and joins the parts into out, which
// holds outSize bytes. A drive gets its colon, a non-empty directory its trailing backslash and an
// extension its dot when they lack them. A result that does not fit leaves out empty (logged).
char* emfMakePath(char* out, size_t outSize, const char* path, const char* drive, const char* dir,
                  const char* fname, const char* ext);

// printf-style line to the debugger output, formatted into 1024 bytes.
void emfTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the prefix "\n:: error ::\n\t" in the same 1024-byte buffer.
void emfError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The cell of a coordinate already divided by the cell size: truncated towards zero and clamped to
// 0 .. cells - 1 (cells at least 1), also far outside the grid and for NaN, whose conversion to int
// would be undefined. Inline: the collision grid and the box classification call it per corner.
inline int emfClampedCell(float scaled, int cells) {
    if (!(scaled >= 1.0f)) {
        return 0;
    }
    if (scaled >= static_cast<float>(cells)) {
        return cells - 1;
    }
    const int cell = static_cast<int>(scaled);
    return cell < cells - 1 ? cell : cells - 1;
}
