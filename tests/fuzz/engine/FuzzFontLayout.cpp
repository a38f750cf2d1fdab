// Text layout of the bitmap fonts: any bytes (a text from the server or a data file), any layout
// width and flags lay out, measure and move carets inside the text's own quads.
#include "engine/D3DFont2.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Built on the first call and never deleted, so every input shares one font and its text slots.
CD3DFont2& font() {
    static CD3DFont2* shared = [] {
        auto* created = new CD3DFont2("Arial", 12, 0);
        created->createGlyphTexture(sharedNullDevice());
        created->recordStateBlocks();
        return created;
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    // The first two bytes form a signed little-endian width, so FF FF gives -1 and negative widths
    // are tried too.
    const int width = static_cast<int16_t>(data[0] | (data[1] << 8));
    const DWORD flags = data[2] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    CD3DFont2& f = font();
    const int slot = f.addText(text.c_str(), static_cast<float>(width), 0.0f, 0xFFFFFFFF, flags);
    // The font sees the text only up to its first zero byte, so the bounds use this length and not
    // text.size().
    const int length = static_cast<int>(std::char_traits<char>::length(text.c_str()));
    if (slot >= 0) {
        if (f.getLineCount(slot) < 1) {
            std::abort();
        }
        // Carets before the start and past the end are passed too; for -1 the line results are not
        // checked.
        for (int caret : {-1, 0, 1, length / 2, length, length + 5}) {
            const int down = f.caretLineDown(slot, caret);
            const int up = f.caretLineUp(slot, caret);
            if (caret >= 0 && (down < 0 || down > length || up < 0 || up > length)) {
                std::abort();
            }
            float x = 0;
            float y = 0;
            f.getCharPosition(slot, caret, &x, &y);
        }
        float x = 0;
        float y = 0;
        f.getTextExtent(slot, &x, &y);
        // Gives the slot back, or the shared font would fill up over many inputs.
        f.removeText(slot);
    }
    f.measureText(text.c_str(), width, flags);
    const char* last = f.fitText(text.c_str(), static_cast<float>(width), 0.0f, data[2] >> 1, flags);
    // Null is accepted; any other result must point at a character before the terminator, so empty
    // text allows only null.
    if (last && (last < text.c_str() || last >= text.c_str() + length)) {
        std::abort();
    }
    return 0;
}
