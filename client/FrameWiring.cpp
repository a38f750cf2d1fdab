/*
 * Builds the frame's and the input step's hook sets from the client's separate parts and installs
 * them. Each set starts as a local object, passes through the wire functions in turn and is handed
 * over once complete. The order matters, because the showcase looks at what the earlier parts left
 * unfilled.
 */
#include "client/FrameWiring.h"

#include "client/AtmosphericsWiring.h"
#include "client/ChatWiring.h"
#include "client/EffectsWiring.h"
#include "client/LogicWiring.h"
#include "client/MapWiring.h"
#include "client/PickingWiring.h"
#include "client/PlantsWiring.h"
#include "client/PlayerLogicWiring.h"
#include "client/ShadowWiring.h"
#include "client/Showcase.h"
#include "client/UiWiring.h"

#include "engine/Frame.h"
#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/Screenshot.h"
#include "sound/BackgroundMusic.h"
#include "sound/DirectSound3DManager.h"
#include "ui/ConfigIni.h"

namespace {

void updateMusic() {
    if (g_pBgMusic) {
        g_pBgMusic->Update();
    }
}

// Ambient emitters, listener position and orientation, committed together; only with 3D sound on.
void updateListener(const D3DXVECTOR3& player, const D3DXVECTOR3& eye, const D3DXVECTOR3& lookTarget) {
    // The flag is read at every call, so switching 3D sound takes effect without wiring again.
    if (g_b3DSound) {
        updateSoundListener(player, eye, lookTarget);
    }
}

} // namespace

void wireFrame(ShellHooks& hooks) {
    hooks.renderFrame = renderFrame;

    // Music and listener are set directly; the calls below add the hooks of the other parts to the
    // same object.
    FrameHooks frame;
    frame.updateMusic = updateMusic;
    frame.updateSoundListener = updateListener;
    wireEffectsFrame(frame);
    wireUserInterfaceFrame(frame);
    wireShadowsFrame(frame);
    wireLogicFrame(frame);
    wireMapFrame(frame);
    wireAtmosphericsFrame(frame);
    wirePlantsFrame(frame);
    wirePlayerLogicFrame(frame);
    // Last: the showcase fills only what nothing else filled.
    wireShowcase(frame);
    joinShowcaseFrame(frame);
    // The set is handed over only after the showcase has joined, since entries added to this local
    // object later would not belong to the finished set.
    setFrameHooks(frame);

    InputHooks input;
    input.takeScreenshot = takeScreenshot;
    wireChatOutput(input);
    input.movementKey = boundMovementKey;
    input.cameraKey = boundCameraKey;
    // Takes both hook sets, as the user interface also gets access to the shell's own hooks here.
    wireUserInterfaceInput(hooks, input);
    wireUserInterfaceNetScreens();
    wireNetScreenCalls();
    // The addresses of the globals are stored and not their values, so later mouse-look changes
    // are seen through the hooks.
    input.mouseLookDX = &g_fMouseLookDX;
    input.mouseLookDY = &g_fMouseLookDY;
    wireMapInput(input);
    wirePlayerLogicInput(input);
    wirePlayerLogicPicking(input);
    wireSelectionMarker(input);
    // Last: the showcase fills only what nothing else filled.
    wireShowcaseInput(input);
    joinShowcaseInput(input);
    setInputHooks(input);
}
