// The edit box with texts from outside (news and server texts end in read-only boxes) and any typing:
// a box of random size, limits and flags takes SetText of arbitrary bytes and arbitrary sequences of
// typed characters and key presses, with word completions made from the input, and is laid out and
// drawn between them on the null back end. The text never grows past the maximum, stays terminated,
// and the caret stays inside it.
#include "engine/FontCache.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WinMessages.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/EditBox.h"
#include "ui/UIHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kKeys[] = {VK_TAB,   VK_RETURN, VK_ESCAPE, VK_PRIOR,  VK_NEXT,   VK_END,  VK_HOME, VK_LEFT,
                         VK_RIGHT, VK_UP,     VK_DOWN,   VK_INSERT, VK_DELETE, VK_BACK, 'A',     VK_F1};

// Completions: the input's own bytes cut into 20-byte candidates, five of them (one too many).
char g_Candidates[5][20];
int g_CandidateCount = 0;

void complete(const char*, const char (**results)[20], int* count) {
    *results = g_Candidates;
    *count = g_CandidateCount;
}

void ignoreLine(const char*) {}

void startUp() {
    static bool started = [] {
        sharedNullDevice()->BeginScene();
        g_pFontCache = new CFontCache(sharedNullDevice());
        // Held for the whole run, so that each box shares them instead of making them again.
        g_pFontCache->getFont("Arial", -9);
        g_pFontCache->getFont("Arial", -12);
        UIHooks hooks;
        hooks.chatComplete = complete;
        hooks.chatProcessLine = ignoreLine;
        setUIHooks(hooks);
        return true;
    }();
    (void)started;
}

void check(const CEditBox& box) {
    const int length = static_cast<int>(strnlen(box.Text(), CEditBox::kTextSize));
    if (length >= CEditBox::kTextSize || length > box.GetMaxLength() || box.GetCaret() < 0 ||
        box.GetCaret() > length) {
        std::abort();
    }
}

// Reads one byte, 0 past the end.
uint8_t next(const uint8_t* data, size_t size, size_t& at) {
    return at < size ? data[at++] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    startUp();
    const uint8_t flags = data[0];
    std::memset(g_Candidates, 0, sizeof g_Candidates);
    g_CandidateCount = data[1] % 6;
    for (int i = 0; i < g_CandidateCount; ++i) {
        for (int j = 0; j < 19 && 6 + static_cast<size_t>(i * 19 + j) < size; ++j) {
            g_Candidates[i][j] = static_cast<char>(data[6 + i * 19 + j] | 0x40);
        }
    }
    CEditBox box("fuzz", 0.0f, 0.0f, static_cast<float>(data[2] * 3), static_cast<float>(data[3] * 2),
                 nullptr, 0, nullptr);
    box.SetDevice(sharedNullDevice());
    box.setShowHints((flags & 1) != 0);
    box.SetPassword((flags & 2) != 0);
    box.SetDigitsOnly((flags & 4) != 0);
    box.SetKeepCase((flags & 8) != 0);
    box.SetSender((flags & 16) != 0);
    box.SetLineLimit((flags & 32) != 0, data[4] % 16);
    box.SetMaxLength((flags & 64) ? data[5] * 20 - 100 : data[5] * 40);
    box.SetFont("Arial", (flags & 128) ? -9 : -12);
    box.OnSetFocus();
    size_t at = 6;
    while (at < size) {
        const uint8_t op = next(data, size, at);
        switch (op % 5) {
        case 0: {
            const size_t length = std::min<size_t>(static_cast<size_t>(op) * 20, size - at);
            const std::string text(reinterpret_cast<const char*>(data + at), length);
            at += length;
            box.SetText(text.c_str());
            break;
        }
        case 1:
        case 2:
            box.OnKeyMessage(WM_CHAR, next(data, size, at), 0);
            break;
        case 3:
            box.OnKeyMessage(WM_KEYDOWN, kKeys[next(data, size, at) % std::size(kKeys)], 0);
            break;
        default:
            box.CollectVisible(nullptr);
            box.Draw();
            break;
        }
        check(box);
    }
    box.SetText(nullptr);
    check(box);
    return 0;
}
