#pragma once
// The version the module reports; fixed when the module is built (BASS_VERSION for the real one).

#include "platform/sys/WinTypes.h"

DWORD bassModuleVersion();
