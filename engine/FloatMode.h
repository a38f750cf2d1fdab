#pragma once
// The floating-point mode every computation of the client runs in: 53-bit precision, round to nearest,
// every exception masked. Set by the input step in each frame without keyboard focus, because drivers
// and libraries may change it behind the program's back.

void setGameFloatMode();
