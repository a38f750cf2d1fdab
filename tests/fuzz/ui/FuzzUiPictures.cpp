// Arbitrary bytes as an interface picture description: the writer either refuses them with a line
// number or draws them (pictures and collision pictures within their limits) and encodes the results.
#include "tools/demogen/UiPictures.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UiPictureSet set;
    std::string error;
    if (!drawUiPictures(text, &set, &error, UiStateMarkers::Drawn)) {
        if (error.rfind("line ", 0) != 0) {
            __builtin_trap();
        }
        return 0;
    }
    for (const UiPicture& picture : set.pictures) {
        encodeTga(picture.image);
    }
    for (const UiCollisionPicture& collision : set.collisions) {
        encodeBottomUpTga(collision.image);
    }
    describeUiPictures(set);
    return 0;
}
