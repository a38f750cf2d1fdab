#pragma once
// DirectSound's laws for volume, pan and distance, as gains for the mixer.

#include "platform/sys/WinTypes.h"

// Attenuation in hundredths of a decibel to a linear gain: 10^(volume / 2000); -10000 and below is silence.
float dsVolumeToGain(LONG volume);

// Pan in hundredths of a decibel (-10000 left .. 10000 right): the far side is attenuated by |pan|,
// the near side stays at full level.
void dsPanToGains(LONG pan, float* left, float* right);

// The distance law of a 3D buffer: full level up to the minimum distance, then (min / distance)^rolloff
// (the inverse distance law for rolloff 1) up to the maximum distance, constant beyond it, or silent
// beyond it when the buffer mutes at its maximum distance.
float ds3dDistanceGain(float distance, float minDistance, float maxDistance, float rolloff, bool muteAtMax);
