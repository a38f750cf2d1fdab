#pragma once
// What the toolkit calls in the layers below it that are built later (the engine's selection marker,
// the creatures, the player and chat logic). client/ sets the entries that exist; a null entry is the
// absent case, and its step does nothing.

struct UIHooks {
    // One step of the selection marker's colour transition while *attackFade is set; the transition
    // clears it when it ends.
    void (*updateSelectionColorFade)(bool* attackFade) = nullptr;
};

void setUIHooks(const UIHooks& hooks);
const UIHooks& uiHooks();
