/*
 * Runs one frame of player input and holds the hot-key helpers for targets, key names and the
 * heading indicator. updateInput turns held keys into step ids in the shared globals, folds them
 * into one movement step, hands that to the player logic through g_hooks and clears it, then
 * streams textures and applies mouse movement to g_Camera. A missing hook switches its part off or
 * selects a default. Key reads have side effects, since reading a key uses up its tap, so the
 * order of the reads matters. Target selection runs apart from the frame step, on creatures
 * fetched through the hooks.
 */
#include "engine/InputStep.h"

#include "engine/Camera.h"
#include "engine/FloatMode.h"
#include "engine/FrameTimer.h"
#include "platform/win/VirtualKeys.h"

#include <cmath>
#include <numbers>
#include <vector>

int g_iMoveStep = 0;
int g_iSideStep = 0;
int g_iPendingAction = 0;
int g_aPendingActionParams[3] = {};
D3DXVECTOR3 g_vPlayerPosition{0.0f, 0.0f, 0.0f};
int g_bLoadAllMapTextures = 1;
uint8_t g_bCombatThisFrame = 0;
int g_bMouseInvert = 0;

namespace {

InputHooks g_hooks;

// Pitch limits in radians, about -72 and 89.8 degrees; the upper one stops just short of a quarter
// turn.
constexpr float kCameraPitchLower = -1.2566371f;
constexpr float kCameraPitchUpper = 1.5676548f;

// A modifier held now (a tap between two frames means nothing for the mouse camera).
bool held(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool anyHeld(int generic, int left, int right) {
    // All three keys are read before they are combined. A short-circuiting || could skip a read
    // and leave that key's tap pending for a later one.
    const bool genericDown = held(generic);
    const bool leftDown = held(left);
    const bool rightDown = held(right);
    return genericDown || leftDown || rightDown;
}

int movementKey(int entry) {
    return g_hooks.movementKey ? g_hooks.movementKey(entry) : defaultMovementKey(entry);
}

int cameraKey(int entry) {
    return g_hooks.cameraKey ? g_hooks.cameraKey(entry) : defaultCameraKey(entry);
}

float clampf(float value, float lower, float upper) {
    return value < lower ? lower : (value > upper ? upper : value);
}

// One step of a full turn into [-pi, pi].
float wrapOnce(float angle) {
    // One turn is enough for small changes: 4.0 becomes about -2.28. An angle beyond three half
    // turns would still be out of range afterwards.
    if (angle > std::numbers::pi_v<float>) {
        return angle - 2.0f * std::numbers::pi_v<float>;
    }
    if (angle < -std::numbers::pi_v<float>) {
        return angle + 2.0f * std::numbers::pi_v<float>;
    }
    return angle;
}

void updatePlayerPosition() {
    if (g_hooks.getPlayerPosition) {
        g_hooks.getPlayerPosition(&g_vPlayerPosition);
    }
}

// Steps 6 and 7: the held movement and camera view keys.
void readMovementKeys() {
    // Later keys overwrite earlier ones: backward wins over forward, right over left, and jump
    // over both side steps.
    if (gameKeyDown(movementKey(kKeyWalkForward))) {
        g_iMoveStep = kStepWalkForward;
    }
    if (gameKeyDown(movementKey(kKeyWalkBackward))) {
        g_iMoveStep = kStepWalkBackward;
    }
    if (gameKeyDown(movementKey(kKeyStepLeft))) {
        g_iSideStep = kStepLeft;
    }
    if (gameKeyDown(movementKey(kKeyStepRight))) {
        g_iSideStep = kStepRight;
    }
    if (gameKeyDown(movementKey(kKeyJump))) {
        g_iSideStep = kStepJump;
    }
    for (int view = 0; view < kCameraKeyCount; ++view) {
        if (gameKeyDown(cameraKey(view))) {
            // Entries 0 to 8 select modes 1 to 9. With several keys down, the highest entry is set
            // last and stays.
            g_Camera.SetMode(view + 1);
        }
    }
    // Bit 0 of GetKeyState is the toggle state, so Caps Lock makes the player run while it is
    // switched on, not only while it is pressed.
    const bool runKey = gameKeyDown(movementKey(kKeyRun)) || (GetKeyState(VK_CAPITAL) & 1) != 0 ||
                        (g_hooks.autoRun && g_hooks.autoRun());
    // Without the playerMayRun hook the player only walks.
    const bool run = runKey && g_hooks.playerMayRun && g_hooks.playerMayRun();
    const bool strafe = gameKeyDown(movementKey(kKeyStrafe));
    g_iMoveStep = combineMoveSteps(g_iMoveStep, g_iSideStep, run, strafe);
    // The side step is now part of the move, so the player logic must not receive it a second
    // time.
    g_iSideStep = 0;
}

void streamTerrainTextures() {
    if (!g_hooks.inWorld || !g_hooks.inWorld()) {
        return;
    }
    if (g_hooks.setMapPosition) {
        g_hooks.setMapPosition(g_vPlayerPosition);
    }
    // The flag asks for one full load, on the first frame in the world or after it is set again;
    // the following frames load one texture step each.
    if (g_bLoadAllMapTextures) {
        if (g_hooks.loadAllCachedTextures) {
            g_hooks.loadAllCachedTextures();
        }
        g_bLoadAllMapTextures = 0;
    } else if (g_hooks.loadNextCachedTexture) {
        g_hooks.loadNextCachedTexture();
    }
}

} // namespace

void setInputHooks(const InputHooks& hooks) {
    // The hooks are copied, so the caller's structure may go, but the mouse counters it points to
    // must stay alive.
    g_hooks = hooks;
}

int defaultMovementKey(int entry) {
    // The keys stand in the order of the MovementKey entries, so a new entry needs its key at the
    // same position.
    static const int kKeys[kMovementKeyCount] = {VK_UP,      VK_DOWN,  VK_LEFT,    VK_RIGHT,
                                                 VK_CONTROL, VK_SHIFT, VK_CAPITAL, VK_SPACE};
    return entry >= 0 && entry < kMovementKeyCount ? kKeys[entry] : 0;
}

int defaultCameraKey(int entry) {
    return entry >= 0 && entry < kCameraKeyCount ? VK_NUMPAD1 + entry : 0;
}

int combineMoveSteps(int move, int side, bool run, bool strafe) {
    // Run is applied first because the jump and diagonal cases below look at the changed step.
    // Only forward and backward have a running form.
    if (run) {
        if (move == kStepWalkForward) {
            move = kStepRunForward;
        } else if (move == kStepWalkBackward) {
            move = kStepRunBackward;
        }
    }
    // While strafing, left or right replaces the move entirely: walking forward with Step left
    // gives 48. A jump is dropped and the move is kept.
    if (strafe) {
        if (side == kStepLeft) {
            return kStepStrafeLeft;
        }
        return side == kStepRight ? kStepStrafeRight : move;
    }
    if (side == 0) {
        return move;
    }
    if (move == 0) {
        return side;
    }
    // Only forward moves have a jump of their own; jumping while moving backward becomes the plain
    // jump, 256.
    if (side == kStepJump) {
        return (move == kStepRunForward || move == kStepWalkForward) ? kStepJumpForward : kStepJump;
    }
    // Diagonal steps: {move, with Step right, with Step left}.
    static const int kDiagonals[4][3] = {
        {kStepWalkForward, 160, 176},
        {kStepWalkBackward, 208, 192},
        {kStepRunForward, 352, 336},
        {kStepRunBackward, 400, 384},
    };
    // Running forward with Step left has already become move 80, so the third row gives 336.
    for (const auto& diagonal : kDiagonals) {
        if (diagonal[0] == move) {
            return side == kStepRight ? diagonal[1] : diagonal[2];
        }
    }
    // A move without a row in the table is kept and the side step is dropped.
    return move;
}

void applyMouseCamera(float dx, float dy, bool ctrl, bool alt, bool invert) {
    CCamera& camera = g_Camera;
    // Ctrl is tested first, so Ctrl with Alt changes distance and height, while Alt by itself
    // changes the turn speeds.
    if (ctrl) {
        camera.m_fResponsiveness = 3.0f;
        if (alt) {
            camera.m_fDistance += dy * (invert ? -0.02f : 0.02f);
            camera.m_fHeight += dx * -0.004f;
        } else {
            camera.m_fYawOffset += dx * 0.002f;
            camera.m_fPitchOffset += dy * (invert ? 0.002f : -0.002f);
        }
        // All four values are brought into range whichever branch changed them: a distance of 11.9
        // with dy = 10 reaches 12.1 and is cut to 12.
        camera.m_fHeight = clampf(camera.m_fHeight, 1.0f, 4.0f);
        camera.m_fPitchOffset = clampf(camera.m_fPitchOffset, kCameraPitchLower, kCameraPitchUpper);
        camera.m_fYawOffset = wrapOnce(camera.m_fYawOffset);
        camera.m_fDistance = clampf(camera.m_fDistance, 1.0f, 12.0f);
    } else if (alt) {
        // A blend of 0 keeps the full mouse effect and a blend of 1 halves it.
        const float f = 1.0f - camera.m_fCloseUpBlend * 0.5f;
        camera.m_fYawSpeed += dx * 0.002f * f;
        camera.m_fPitchSpeed += dy * (invert ? -0.003f : 0.003f) * f;
        camera.m_fYawSpeed = wrapOnce(camera.m_fYawSpeed);
        // The limit applies to offset plus speed. With an offset of 1.5, a speed of 0.1 would
        // reach 1.6, so it is cut to about 0.068.
        if (camera.m_fPitchOffset + camera.m_fPitchSpeed > kCameraPitchUpper) {
            camera.m_fPitchSpeed = kCameraPitchUpper - camera.m_fPitchOffset;
        } else if (camera.m_fPitchOffset + camera.m_fPitchSpeed < kCameraPitchLower) {
            camera.m_fPitchSpeed = kCameraPitchLower - camera.m_fPitchOffset;
        }
        camera.m_fResponsiveness = 3.0f;
    }
}

bool gameKeyDown(int virtualKey) {
    // The high bit means down now, bit 0 pressed since the last read. Reading clears bit 0, so a
    // second test of the same key in a frame misses a tap.
    return (GetAsyncKeyState(virtualKey) & 0x8001) != 0;
}

void updateInput() {
    updatePlayerPosition();
    // Held F4 takes a picture every frame; a press between two frames still counts.
    if (gameKeyDown(VK_F4) && g_hooks.takeScreenshot) {
        g_hooks.takeScreenshot();
    }
    const bool focus = g_hooks.uiHasFocus && g_hooks.uiHasFocus();
    // With the focus in the user interface only the key reading stops; steps and actions already
    // placed in the globals still go to the player logic.
    if (!focus) {
        setGameFloatMode();
        readMovementKeys();
    }
    // After the movement keys, whose reads count a tap of Ctrl (strafe) that these reads would take.
    const bool ctrl = anyHeld(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    const bool alt = anyHeld(VK_MENU, VK_LMENU, VK_RMENU);

    g_bCombatThisFrame = 0;
    if (g_hooks.playerStep) {
        const float seconds = static_cast<float>(g_FrameTimer.GetFrameSeconds());
        g_hooks.playerStep(seconds, g_iMoveStep, g_iSideStep, g_iPendingAction, g_aPendingActionParams[0],
                           g_aPendingActionParams[1], g_aPendingActionParams[2]);
    }
    // Read again because the player logic may have moved the player; the texture streaming below
    // uses the new position.
    updatePlayerPosition();
    // Steps and the pending action last one frame, and are cleared even when no playerStep hook
    // took them.
    g_iMoveStep = 0;
    g_iSideStep = 0;
    g_iPendingAction = 0;

    if (g_hooks.showServerWarning) {
        g_hooks.showServerWarning();
    }
    streamTerrainTextures();

    float* dx = g_hooks.mouseLookDX;
    float* dy = g_hooks.mouseLookDY;
    // The movement is cleared even with neither modifier held; otherwise it would pile up and make
    // the camera jump at the next press of Ctrl or Alt.
    if (dx && dy) {
        applyMouseCamera(*dx, *dy, ctrl, alt, g_bMouseInvert != 0);
        *dx = 0.0f;
        *dy = 0.0f;
    }
}

const char* virtualKeyName(int virtualKey) {
    struct KeyName {
        const char* name;
        int key;
    };
    static const KeyName kNames[] = {
        {"TAB", 9},          {"BACKSPACE", 8},   {"ENTER", 13},        {"SHIFT", 16},      {"CONTROL", 17},
        {"ALT", 18},         {"PAUSE", 19},      {"CAPITAL", 20},      {"SPACE", 32},      {"PAGE UP", 33},
        {"PAGE DOWN", 34},   {"END", 35},        {"HOME", 36},         {"LEFT ARROW", 37}, {"UP ARROW", 38},
        {"RIGHT ARROW", 39}, {"DOWN ARROW", 40}, {"PRINT SCREEN", 44}, {"INSERT", 45},     {"DELETE", 46},
        {"LEFT WIN", 91},    {"RIGHT WIN", 92},  {"APPS", 93},         {"NUMPAD0", 96},    {"NUMPAD1", 97},
        {"NUMPAD2", 98},     {"NUMPAD3", 99},    {"NUMPAD4", 100},     {"NUMPAD5", 101},   {"NUMPAD6", 102},
        {"NUMPAD7", 103},    {"NUMPAD8", 104},   {"NUMPAD9", 105},     {"MULTIPLY", 106},  {"ADD", 107},
        {"SEPARATOR", 108},  {"SUBTRACT", 109},  {"DECIMAL", 110},     {"DIVIDE", 111},    {"F1", 112},
        {"F2", 113},         {"F3", 114},        {"F4", 115},          {"F5", 116},        {"F6", 117},
        {"F7", 118},         {"F8", 119},        {"F9", 120},          {"F10", 121},       {"F11", 122},
        {"F12", 123},
    };
    for (const KeyName& entry : kNames) {
        if (entry.key == virtualKey) {
            return entry.name;
        }
    }
    static char character[2];
    // Virtual key codes of digits and letters equal their ASCII codes, so 65 gives "A". The static
    // buffer holds that text only until the next digit or letter is asked for.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        character[0] = static_cast<char>(virtualKey);
        character[1] = '\0';
        return character;
    }
    return "?";
}

namespace {

// Compared with squared distances, so the range is about 316 units.
constexpr float kTargetRange = 1e5f;

float squaredDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest (or, with farthest, the farthest) candidate whose distance passes the filter; -1 for none.
template <typename Filter>
int extremeCandidate(const std::vector<float>& distances, bool farthest, Filter passes) {
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(distances.size()); ++i) {
        if (!passes(i)) {
            continue;
        }
        // The strict comparisons keep the lower index when two distances are equal.
        if (chosen < 0 || (farthest ? distances[i] > distances[chosen] : distances[i] < distances[chosen])) {
            chosen = i;
        }
    }
    return chosen;
}

} // namespace

int chooseTargetByKey(int kind, const D3DXVECTOR3& player, const TargetCandidate* candidates, int count,
                      int currentTargetId) {
    std::vector<float> distances;
    int target = -1;
    for (int i = 0; i < count; ++i) {
        distances.push_back(squaredDistance(player, candidates[i].position));
        // Id 0 stands for no target, so it is never matched against a candidate.
        if (currentTargetId != 0 && target < 0 && candidates[i].id == currentTargetId) {
            target = i;
        }
    }
    auto any = [](int) { return true; };
    auto inRange = [&](int i) { return distances[i] < kTargetRange; };
    // A current target missing from the candidates also leads here, whatever the kind. With nobody
    // in range the result is -1.
    if (kind == kTargetNearest || target < 0) {
        return extremeCandidate(distances, false, inRange);
    }
    const float targetDistance = distances[target];
    if (kind == kTargetPrevious) {
        // With squared distances 100, 400 and 900 and the target at 400, this picks 100; with the
        // target at 100 it wraps to 900. No range limit applies in this direction.
        int nearer = extremeCandidate(distances, true,
                                      [&](int i) { return i != target && distances[i] < targetDistance; });
        return nearer >= 0 ? nearer : extremeCandidate(distances, true, any);
    }
    int farther = extremeCandidate(
        distances, false, [&](int i) { return i != target && distances[i] >= targetDistance && inRange(i); });
    // The wrap looks at every candidate, the target included, so a lone target is chosen again.
    return farther >= 0 ? farther : extremeCandidate(distances, false, any);
}

Model* selectTargetByKey(int kind) {
    std::vector<TargetCandidate> candidates;
    // Both creature hooks are needed; without them the list stays empty and the function returns
    // null.
    const int count = g_hooks.creatureCount && g_hooks.creatureAt ? g_hooks.creatureCount() : 0;
    for (int i = 0; i < count; ++i) {
        TargetCandidate candidate{};
        // Skipped creatures leave no gap, so the chosen index belongs to candidates and not to the
        // hook's numbering.
        if (g_hooks.creatureAt(i, &candidate.creature, &candidate.id, &candidate.position)) {
            candidates.push_back(candidate);
        }
    }
    // The copy starts from the frame's position, which remains in use if the hook leaves it alone,
    // and the global is not changed.
    D3DXVECTOR3 player = g_vPlayerPosition;
    if (g_hooks.getPlayerPosition) {
        g_hooks.getPlayerPosition(&player);
    }
    const int currentTarget = g_hooks.targetId ? g_hooks.targetId() : 0;
    const int chosen = chooseTargetByKey(kind, player, candidates.data(), static_cast<int>(candidates.size()),
                                         currentTarget);
    if (chosen < 0) {
        return nullptr;
    }
    if (g_hooks.setTargetId) {
        g_hooks.setTargetId(candidates[chosen].id);
    }
    if (g_hooks.setSelectionColour) {
        g_hooks.setSelectionColour(kSelectedTargetColour);
    }
    return candidates[chosen].creature;
}

int headingBlinkInterval(const D3DXVECTOR3& point, const D3DXVECTOR3& playerPosition, float playerHeading) {
    D3DXMATRIX turn;
    // The quarter turn sets the zero direction: a heading of 0 turns the x axis to point along
    // negative z.
    D3DXMatrixRotationY(&turn, playerHeading + std::numbers::pi_v<float> / 2.0f);
    const D3DXVECTOR3 unitX{1.0f, 0.0f, 0.0f};
    D3DXVECTOR3 heading;
    D3DXVec3TransformCoord(&heading, &unitX, &turn);
    const float dx = point.x - playerPosition.x;
    const float dz = point.z - playerPosition.z;
    const float pointLength = std::sqrt(dx * dx + dz * dz);
    const float headingLength = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    // A point at the player's own x and z has no direction; it counts as straight ahead, and the
    // division by zero is avoided.
    if (pointLength == 0.0f || headingLength == 0.0f) {
        return 0;
    }
    double cosine = (dx * heading.x + dz * heading.z) / (pointLength * headingLength);
    // Rounding can push the cosine slightly past 1, for which acos would return NaN.
    cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
    // The angle has no sign, so left and right count alike: 5 degrees off gives 1, 7 degrees gives
    // 4 and 8 degrees gives -1.
    const double degrees = std::acos(cosine) * 57.29577791868205;
    if (degrees <= 3.0) {
        return 0;
    }
    if (degrees <= 6.0) {
        return 1;
    }
    return degrees <= 7.5 ? 4 : -1;
}
