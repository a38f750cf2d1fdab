#include "client/LogicWiring.h"

#include "engine/Log.h"
#include "logic/LogicServices.h"

namespace {

void chatToDebugOutput(const char* text, int style, int value) {
    logDebug("chat [%d %d] %s", style, value, text);
}

} // namespace

void wireLogicServices() {
    LogicServices services;
    services.chatOutput = chatToDebugOutput;
    setLogicServices(services);
}
