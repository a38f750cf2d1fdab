#include "client/Showcase.h"

#include "client/ShowcaseCreatures.h"
#include "engine/Camera.h"
#include "platform/sys/SysClock.h"

#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// The dusk blue the world is cleared to while no atmospherics give a sky colour.
constexpr D3DCOLOR kDuskBlue = 0xFF2A3A5C;

// A stand-in for the local player at the origin, turning once a minute, so that the camera has
// someone to follow.
class StandInPlayer : public CameraSubject {
public:
    D3DXVECTOR3 GetPosition() const override { return D3DXVECTOR3(0.0f, 0.0f, 0.0f); }
    float GetHeading() const override {
        constexpr float kTurnPerMillisecond = 2.0f * std::numbers::pi_v<float> / 60000.0f;
        return static_cast<float>(GetTickCount() % 60000) * kTurnPerMillisecond;
    }
    void SetHeading(float) override {}
    float GetSizeFactor() const override { return 1.0f; }
    float GetBobDivisor() const override { return 0.0f; }
};

CameraSubject* standInPlayer() {
    static StandInPlayer player;
    return &player;
}

} // namespace

bool showcaseEnabled() {
    const char* value = std::getenv("VR_SHOWCASE");
    return value && std::strcmp(value, "1") == 0;
}

void wireShowcase(FrameHooks& hooks) {
    if (!showcaseEnabled()) {
        return;
    }
    if (!hooks.startInformationsStatus) {
        hooks.startInformationsStatus = [] { return 0; };
    }
    if (!hooks.localPlayer) {
        hooks.localPlayer = standInPlayer;
    }
    if (!hooks.skyColor) {
        hooks.skyColor = [] { return kDuskBlue; };
    }
    if (!hooks.renderPlayers) {
        hooks.renderPlayers = renderShowcaseCreatures;
        hooks.renderPlayerAttachments = renderShowcaseAttachments;
        hooks.releaseLogicModels = releaseShowcaseCreatureBuffers;
        hooks.recreateLogicModels = recreateShowcaseCreatureBuffers;
    }
}

void wireShowcaseStartup(StartupHooks& hooks) {
    if (showcaseEnabled() && !hooks.releasePlayerLogic) {
        hooks.releasePlayerLogic = deleteShowcaseCreatures;
    }
}
