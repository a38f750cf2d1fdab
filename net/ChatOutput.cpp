/*
 * Forwards game texts to the one function registered last; null texts are dropped.
 */
#include "net/ChatOutput.h"

namespace {

NetChatOutput g_pNetChatOutput = nullptr;

} // namespace

void setNetChatOutput(NetChatOutput output) {
    g_pNetChatOutput = output;
}

void netChatAddText(const char* text, int style, int id) {
    if (g_pNetChatOutput && text) {
        g_pNetChatOutput(text, style, id);
    }
}
