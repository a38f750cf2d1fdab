#pragma once
// The 3D scene of the log-in and creation screens: the local player's creature posed in its idle and
// drawn in a small viewport of the character window (138 x 287 pixels at (465, 165) of the 800 x 600
// layout, centred on larger screens), turned by mouse-look, the camera blending between a full-body and
// a face view with the creation screens' fades. Its inputs come from the layers above through hooks;
// an entry that is not connected leaves the scene without that input (no model: nothing is drawn).

#include "platform/d3d8/d3d8.h"

#include <cstdint>

class CCreatureObject;
class CCreatureParams;

// The creation screens whose main windows steer the camera.
enum class LoginSceneScreen { RaceDescription, CustomizeStart, ChooseCharacter, CustomizeStats };

struct LoginSceneHooks {
    // The local player's creature model; null while there is none.
    CCreatureObject* (*localCreature)() = nullptr;
    // The local player's composed body (the creature is switched to it before posing); null for none.
    CCreatureParams* (*localBody)() = nullptr;
    int32_t (*modelType)() = nullptr;
    float (*modelScale)() = nullptr;
    // Sets the local player's three motion values to 0.
    void (*resetMotion)() = nullptr;
    // The character-creation container's current screen number.
    int (*creationScreen)() = nullptr;
    // Whether the screen's main window is visible, and its fade start (milliseconds).
    bool (*screenShown)(LoginSceneScreen screen, DWORD* fadeStart) = nullptr;
    // Reads and clears the race screen's model-changed flag.
    bool (*takeModelChanged)() = nullptr;
};

void setLoginSceneHooks(const LoginSceneHooks& hooks);
const LoginSceneHooks& loginSceneHooks();

// The scene's view: the turn (pixels of mouse-look), the vertical drag, the tilt, the model's measured
// height (0 until measured) and the height its feet are drawn at.
struct LoginSceneView {
    float fTurn = 0.0f;
    float fDrag = 0.0f;
    float fTilt = 0.0f;
    float fHeight = 0.0f;
    float fBase = 0.0f;
    bool bMeasured = false;
};
const LoginSceneView& loginSceneView();

// The main menu's preview window calls it each time it draws.
void renderLoginScene();
// Turn, tilt and drag back to 0 (two creation screens call it when they are shown).
void resetSelectionColorFade();
// The animation the scene poses a model type in: 0 gives 162, 1 gives 177, 3 gives 167, others 0.
int32_t loginSceneIdle(int32_t modelType);
