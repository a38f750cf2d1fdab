#pragma once
// What the toolkit calls in the layers below it that are built later (the engine's selection marker
// and picking, the player logic's creatures and target, the game connection). client/ sets the entries
// that exist; a null entry is the absent case, and its step does nothing: nothing picked, no creature,
// no target, no connection.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class ItemHolder;
class Model;

struct UIHooks {
    // One step of the selection marker's colour transition while *attackFade is set; the transition
    // clears it when it ends.
    void (*updateSelectionColorFade)(bool* attackFade) = nullptr;
    // What lies under a screen point (pixels, truncated): a creature, or else a pile of things or a
    // corpse on the ground. True with exactly one of the two set; false with both null.
    bool (*pickCreature)(int x, int y, Model** creature, ItemHolder** pile) = nullptr;
    // The creature of that id, or null (a result with another id is the map's sentinel).
    Model* (*findCreatureById)(int32_t id) = nullptr;
    // The local player's selected target (0 for none) and its setter.
    int32_t (*selectedTargetId)() = nullptr;
    void (*setSelectedTargetId)(int32_t id) = nullptr;
    // The target-selection marker takes the colour (its fade over 1 ms) and keeps it as its current
    // colour.
    void (*setSelectionMarkerColour)(D3DCOLOR colour) = nullptr;
    // The target hot keys (1 nearest, 2 next, 3 previous): the chosen creature, or null.
    Model* (*selectTargetByKey)(int kind) = nullptr;
    // The local player is in battle mode.
    bool (*playerInBattleMode)() = nullptr;
    // The chat system: a typed line (capital letters) to parse and send; the completions of a partial
    // word (*results receives up to four 20-byte candidates, *count their number). Null: no chat
    // system.
    void (*chatProcessLine)(const char* line) = nullptr;
    void (*chatComplete)(const char* prefix, const char (**results)[20], int* count) = nullptr;
    // The console's reply to a typed line, or null (the line goes to the chat system). Null entry: no
    // reply.
    const char* (*consoleCommand)(const char* line) = nullptr;
    // The game client: whether it is connected, and the reason of its last disconnection. Null: no
    // client (not connected, reason 0).
    bool (*gameConnected)() = nullptr;
    int (*disconnectReason)() = nullptr;
    // The start-up stage of the game entry (5 logged in and waiting for the character list, 0 in the
    // game). Null: 0.
    int (*startStage)() = nullptr;
    // The update text's download: 0 running, 1 ended without text, 2 ended with text; and the text.
    // Null: still running.
    int (*updateInfoState)() = nullptr;
    const char* (*updateInfoText)() = nullptr;
    // The local player's race (0 to 15), -1 without a local player. Null: -1.
    int (*playerRace)() = nullptr;
    // The local player's destination point with its position and heading; false without a point.
    bool (*playerDestination)(D3DXVECTOR3* point, D3DXVECTOR3* position, float* heading) = nullptr;
};

void setUIHooks(const UIHooks& hooks);
const UIHooks& uiHooks();
