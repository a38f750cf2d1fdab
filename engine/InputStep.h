#pragma once
// The input step of each drawn frame: held movement keys become this frame's movement step ids, the
// camera view keys switch the camera, F4 takes screenshots, the frame's steps go to the player logic,
// and mouse-look movement turns into camera motion. The layers above plug in through InputHooks.

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

// A creature of the player logic, handed through the hooks without being looked into.
class Model;

enum MoveStep {
    kStepRunForward = 80,
    kStepWalkForward = 96,
    kStepWalkBackward = 144,
    kStepRunBackward = 368,
    kStepLeft = 128,
    kStepRight = 112,
    kStepJump = 256,
    kStepStrafeLeft = 48,
    kStepStrafeRight = 32,
    kStepJumpForward = 64,
};

// Entries of the Movement key group.
enum MovementKey {
    kKeyWalkForward,
    kKeyWalkBackward,
    kKeyStepLeft,
    kKeyStepRight,
    kKeyStrafe,
    kKeyRun,
    kKeyAutoRun,
    kKeyJump,
    kMovementKeyCount
};
constexpr int kCameraKeyCount = 9;

struct InputHooks {
    // The local player's position; false leaves the position as it was.
    bool (*getPlayerPosition)(D3DXVECTOR3* position) = nullptr;
    // The local player's may-run flag.
    bool (*playerMayRun)() = nullptr;
    // A window of the user interface has the keyboard focus.
    bool (*uiHasFocus)() = nullptr;
    // The user interface's autorun is on: the step runs as with Run held.
    bool (*autoRun)() = nullptr;
    void (*takeScreenshot)() = nullptr;
    // The frame's time in seconds, movement step, side step, pending action and its three parameters.
    void (*playerStep)(float seconds, int move, int side, int action, int param0, int param1,
                       int param2) = nullptr;
    // Moves a waiting server warning into the chat.
    void (*showServerWarning)() = nullptr;
    // In the world (not on a log-in or menu screen, start-up information done).
    bool (*inWorld)() = nullptr;
    // Terrain texture streaming around the player.
    void (*setMapPosition)(const D3DXVECTOR3& position) = nullptr;
    void (*loadAllCachedTextures)() = nullptr;
    void (*loadNextCachedTexture)() = nullptr;
    // The bound virtual key of a Movement or Camera entry; without it the default keys apply.
    int (*movementKey)(int entry) = nullptr;
    int (*cameraKey)(int entry) = nullptr;
    // The window's mouse-look movement since the last frame; the step reads and clears it.
    float* mouseLookDX = nullptr;
    float* mouseLookDY = nullptr;
    // Target selection by hot key: the player logic's creatures (how many, and the i-th with its id and
    // position; false skips it), its target id (0 for none) and its setter, and the selection marker's
    // colour, given at once (the marker's fade in one step).
    int (*creatureCount)() = nullptr;
    bool (*creatureAt)(int index, Model** creature, int* id, D3DXVECTOR3* position) = nullptr;
    int (*targetId)() = nullptr;
    void (*setTargetId)(int id) = nullptr;
    void (*setSelectionColour)(D3DCOLOR colour) = nullptr;
};
void setInputHooks(const InputHooks& hooks);

extern int g_iMoveStep;
extern int g_iSideStep;
extern int g_iPendingAction;
extern int g_aPendingActionParams[3];
extern D3DXVECTOR3 g_vPlayerPosition;
extern int g_bLoadAllMapTextures;
extern uint8_t g_bCombatThisFrame;
extern int g_bMouseInvert;

int defaultMovementKey(int entry);
int defaultCameraKey(int entry);

// Step 7 of the input step: the run modifier, strafing and the side step folded into the move.
int combineMoveSteps(int move, int side, bool run, bool strafe);

// The mouse camera of one frame: Ctrl turns and zooms the orbit, Alt alone adds turn speed.
void applyMouseCamera(float dx, float dy, bool ctrl, bool alt, bool invert);

void updateInput();

// Whether a game key counts this frame: while it is down, and once for a press that began and ended
// between two frames (the read takes that press, so that it counts once).
bool gameKeyDown(int virtualKey);

// The key's name for the key-binding screens: the table's name, the character of a digit or letter
// key, else "?".
const char* virtualKeyName(int virtualKey);

// Kinds of target selection by hot key.
enum TargetKey { kTargetNearest = 1, kTargetNext = 2, kTargetPrevious = 3 };
// The colour the selection marker takes when a target is chosen by key.
constexpr D3DCOLOR kSelectedTargetColour = 0xFF00FF00;

struct TargetCandidate {
    Model* creature;
    int id;
    D3DXVECTOR3 position;
};
// The candidate that a hot key chooses (its index, or -1 for none): kind 1, or no current target among
// the candidates, the nearest within 1e5 (squared distance); kind 3 the farthest of those nearer than
// the target, wrapping to the farthest of all; any other kind the nearest within 1e5 of those not nearer
// than the target, wrapping to the nearest of all. The target itself is never a candidate of 2 and 3.
int chooseTargetByKey(int kind, const D3DXVECTOR3& player, const TargetCandidate* candidates, int count,
                      int currentTargetId);
// Chooses among the hooks' creatures; a chosen one becomes the player logic's target and the marker
// turns green. Returns the chosen creature, or null when none was chosen (nothing changes then). The
// user interface, which calls it, then clears its marker-transition flag and shows the target view.
Model* selectTargetByKey(int kind);

// How the heading indicator blinks for a point: 0, 1 or 4 (in steps of 100 ms) by how far the point
// lies off the player's heading, or -1 (no blink) beyond 7.5 degrees.
int headingBlinkInterval(const D3DXVECTOR3& point, const D3DXVECTOR3& playerPosition, float playerHeading);
