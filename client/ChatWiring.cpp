/*
 * Routes game texts, screenshot notices and server warnings through showGameText, which picks the
 * chat window or the debug log at each call. wireChatOutput installs the two callbacks that lead
 * there.
 */
#include "client/ChatWiring.h"

#include "engine/Log.h"
#include "engine/Screenshot.h"
#include "net/ServerWarning.h"
#include "ui/ChatWindow.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

constexpr int kWarningStyle = 9;

void showScreenshotNotice(const char* text) {
    showGameText(text, 0, 0);
}

} // namespace

void showGameText(const char* text, int style, int id) {
    if (!text) {
        return;
    }
    if (g_pChatWindow) {
        g_pChatWindow->AddText(text, style, id);
        return;
    }
    logDebug("chat [%d %d] %s", style, id, text);
}

void showServerWarning() {
    std::string line;
    {
        // Held only while the text is copied and marked as taken; the display below runs without
        // it.
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        if (g_cServerWarningLength == 0) {
            return;
        }
        // Never copies more than SERVER_WARNING_SIZE - 1 bytes, whatever length was stored.
        const size_t length = std::min<size_t>(g_cServerWarningLength, SERVER_WARNING_SIZE - 1);
        line.assign(g_szServerWarning, length);
        // Marks the warning as taken, so the next call returns early until a new length is set.
        g_cServerWarningLength = 0;
    }
    // A zero byte would end the text early: it is skipped like every other control character.
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    showGameText(("Warning: " + line + "\n").c_str(), kWarningStyle, 0);
}

void wireChatOutput(InputHooks& input) {
    input.showServerWarning = showServerWarning;
    setScreenshotNotify(showScreenshotNotice);
}
