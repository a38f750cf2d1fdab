#pragma once
// The two halves of a device loss for the whole client: every component that owns device resources
// gives them up before the reset and creates them again after it, in a fixed order.

void invalidateDeviceObjects();
void restoreDeviceObjects();
