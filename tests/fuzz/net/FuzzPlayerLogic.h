#pragma once

// The player logic a fuzz target keeps for all its inputs: no game client and no game data, so nothing is
// sent and every reader works on empty tables.

#include "logic/LogicServices.h"
#include "logic/PlayerClient.h"
#include "net/NetLogicServices.h"
#include "net/PlayerLogic.h"

// Makes it and makes it the current one; with the network's services installed first when asked (they
// make the known characters, as the client's start-up installs them).
inline PlayerLogic* makeFuzzPlayerLogic(bool withNetServices) {
    if (withNetServices) {
        LogicServices services;
        addNetLogicServices(services);
        setLogicServices(services);
    }
    auto* made = new PlayerLogic;
    g_pPlayerLogic = made;
    g_pPlayer = made->Player();
    return made;
}
