/*
 * Holds its own copy of the service table, so the installer's struct need not outlive the call
 * that sets it.
 */
#include "logic/LogicServices.h"

namespace {

LogicServices g_Services;

} // namespace

void setLogicServices(const LogicServices& services) {
    g_Services = services;
}

const LogicServices& logicServices() {
    return g_Services;
}

void chatAddText(const char* text, int style, int value) {
    if (g_Services.chatOutput != nullptr && text != nullptr) {
        g_Services.chatOutput(text, style, value);
    }
}
