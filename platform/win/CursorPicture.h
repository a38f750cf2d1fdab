#pragma once
// Cursor and icon pictures as we keep them in data/: a small text format that is drawn and reviewed
// as text.
//
//   # comment
//   size 32 32            width and height, 1 to 256
//   hotspot 0 0           the pixel that points
//   color K 000000FF      a letter and its colour as RRGGBBAA ('.' is transparent unless given)
//   pixels                then one line of exactly width letters per row
//
// Every line may end with CR LF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels; // ARGB, row by row from the top
};

// False with a reason in *error for anything malformed; the picture is then left empty.
bool parseCursorPicture(const unsigned char* data, size_t size, CursorPicture* picture, std::string* error);
