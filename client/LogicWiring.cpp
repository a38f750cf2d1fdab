/*
 * Fills one local table with the game model's services and registers it, then points several
 * separate sinks and lookups at client functions. The start-up and frame tables belong to the
 * caller, and only the entries assigned here change, so other wiring functions can fill the rest.
 */
#include "client/LogicWiring.h"

#include "client/ChatWiring.h"
#include "client/LogicMeshes.h"
#include "client/ShadowServices.h"
#include "engine/FrameHooks.h"
#include "logic/BallManager.h"
#include "logic/LocalPlayer.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/StartRaceParameters.h"
#include "net/ChatOutput.h"
#include "net/NetLogicServices.h"
#include "platform/sys/NeverDestroyed.h"
#include "screens/ScreenCalls.h"
#include "sound/BackgroundMusic.h"
#include "world/Atmospherics.h"
#include "world/DangerousGround.h"
#include "world/HologramLookup.h"

void wireLogicServices() {
    LogicServices services;
    services.chatOutput = showGameText;
    // The service passes a pointer and the world's function takes a reference, so a null model is
    // dropped before the dereference.
    services.setDangerousFaceFX = [](Model* model) {
        if (model) {
            setDangerousFaceFX(*model);
        }
    };
    services.atmSetTime = atmSetTime;
    // These add to the same local table, so they come before setLogicServices receives it.
    addNetLogicServices(services);
    addShadowServices(services);
    addScreenLogicServices(services);
    setLogicServices(services);
    // Never destroyed: a frame loads meshes through it, also while an exit() runs the static destructors.
    static NeverDestroyed<ModelMeshFactory> factory;
    setMeshFactory(&*factory);
    setNetChatOutput(showGameText);
    setHazardTextSink(showGameText);
    setHologramLookup(structureHologram);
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
