// Cursor pictures: any bytes give a picture within its bounds or a clean refusal.
#include "platform/win/CursorPicture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CursorPicture picture;
    std::string error;
    if (parseCursorPicture(data, size, &picture, &error)) {
        size_t pixels = static_cast<size_t>(picture.width) * picture.height;
        if (pixels != picture.pixels.size() || picture.hotX >= picture.width ||
            picture.hotY >= picture.height) {
            abort();
        }
    }
    return 0;
}
