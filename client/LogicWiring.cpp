#include "client/LogicWiring.h"

#include "client/ChatWiring.h"
#include "client/LogicMeshes.h"
#include "engine/FrameHooks.h"
#include "logic/LocalPlayer.h"
#include "logic/LogicServices.h"
#include "logic/Race.h"
#include "logic/StartRaceParameters.h"
#include "sound/BackgroundMusic.h"

void wireLogicServices() {
    LogicServices services;
    services.chatOutput = showGameText;
    setLogicServices(services);
    static ModelMeshFactory factory;
    setMeshFactory(&factory);
}

void wireLogicStartup(StartupHooks& hooks) {
    hooks.loadStartRaceParameters = loadStartRaceParameters;
}

void wireLogicFrame(FrameHooks& hooks) {
    hooks.releaseRaceModels = releaseRaceDeviceObjects;
    hooks.recreateRaceModels = restoreRaceDeviceObjects;
    hooks.setPlayerLookPitch = setLocalPlayerLookPitch;
    setLocalPlayerCombatQuery(localPlayerInCombat);
}
