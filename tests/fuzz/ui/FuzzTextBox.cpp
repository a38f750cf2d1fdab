// The chat text box with texts from the server: pieces of any bytes, in any style (also outside the
// table), line feeds anywhere, any box size and wrap indent, scrolled both ways, laid out and drawn
// after each piece on the null back end. Nothing may read or write outside the glyph picture or the
// tiles, and every layout must end.
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/TextBoxScrollBar.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

CTextBoxScrollBar& box() {
    static CTextBoxScrollBar* shared = [] {
        const FRect rect{0, 0, 200, 100};
        auto* created = new CTextBoxScrollBar("TextArea", &rect, sharedNullDevice(), nullptr, nullptr);
        sharedNullDevice()->BeginScene();
        return created;
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    CTextBoxScrollBar& b = box();
    b.Clear();
    b.SetRect(static_cast<float>(static_cast<int8_t>(data[3])), 0.0f, static_cast<float>(data[0] * 4),
              static_cast<float>(data[1] * 6), 2);
    b.SetWrapIndent(static_cast<int8_t>(data[2]));
    b.SetScrollBarShown((data[2] & 1) != 0);
    size_t at = 4;
    while (at + 2 <= size) {
        const int style = data[at] % 36 - 5;
        const size_t length = data[at + 1];
        at += 2;
        const size_t taken = length < size - at ? length : size - at;
        const std::string text(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
        b.AddText(text.c_str(), style, static_cast<int>(at));
        switch (style & 3) {
        case 0:
            b.ScrollBack(-style - 6);
            break;
        case 1:
            b.ScrollForward(style + 6);
            break;
        default:
            break;
        }
        b.Render();
    }
    return 0;
}
