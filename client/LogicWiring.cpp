#include "client/LogicWiring.h"

#include "client/ChatWiring.h"
#include "logic/LogicServices.h"
#include "logic/Race.h"
#include "logic/StartRaceParameters.h"

void wireLogicServices() {
    LogicServices services;
    services.chatOutput = showGameText;
    setLogicServices(services);
}

void wireLogicStartup(StartupHooks& hooks) {
    hooks.loadStartRaceParameters = loadStartRaceParameters;
}

void wireLogicFrame(FrameHooks& hooks) {
    hooks.releaseRaceModels = releaseRaceDeviceObjects;
    hooks.recreateRaceModels = restoreRaceDeviceObjects;
}
