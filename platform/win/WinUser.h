#pragma once
// Everything the game code uses of our Win32 window stand-in.

#include "platform/win/VirtualKeys.h"
#include "platform/win/WinCursor.h"
#include "platform/win/WinMessageBox.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinWindow.h"
