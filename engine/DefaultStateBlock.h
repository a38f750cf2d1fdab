#pragma once
// The render-state baseline that every drawn frame starts from. It is recorded after each device
// reset (so it does not exist before the first one), applied at the start of each frame and deleted
// when the device is lost.

#include "platform/sys/WinTypes.h"

// 0 when none is recorded.
extern DWORD g_dwDefaultStateBlock;

void recordDefaultStateBlock();
void applyDefaultStateBlock();
void releaseDefaultStateBlock();
