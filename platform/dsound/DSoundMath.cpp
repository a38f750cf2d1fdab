/*
 * Turns volume, pan and distance into linear gains from 0 to 1, without any state.
 */
#include "platform/dsound/DSoundMath.h"

#include "platform/dsound/DSound.h"

#include <algorithm>
#include <cmath>

float dsVolumeToGain(LONG volume) {
    if (volume <= DSBVOLUME_MIN) {
        return 0.0f;
    }
    if (volume >= DSBVOLUME_MAX) {
        return 1.0f;
    }
    // For example, -600 gives 10^-0.3, about 0.5, and -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void dsPanToGains(LONG pan, float* left, float* right) {
    pan = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    *left = pan > 0 ? dsVolumeToGain(-pan) : 1.0f;
    *right = pan < 0 ? dsVolumeToGain(pan) : 1.0f;
}

float ds3dDistanceGain(float distance, float minDistance, float maxDistance, float rolloff, bool muteAtMax) {
    if (muteAtMax && distance > maxDistance) {
        return 0.0f;
    }
    // With no minimum distance the quotient below would be 0 or negative, so only a source at
    // distance 0 is heard.
    if (minDistance <= 0.0f) {
        return distance <= 0.0f ? 1.0f : 0.0f;
    }
    // The inner max covers a maximum below the minimum: with 10 and 5 the limit is 10 and the gain
    // stays 1.
    float clamped = std::min(distance, std::max(minDistance, maxDistance));
    if (clamped <= minDistance) {
        return 1.0f;
    }
    return static_cast<float>(std::pow(static_cast<double>(minDistance) / clamped, rolloff));
}
