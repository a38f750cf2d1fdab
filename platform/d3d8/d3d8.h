#pragma once
// Everything of the Direct3D 8 stand-in that game code uses.

#include "platform/d3d8/D3D8Errors.h"
#include "platform/d3d8/D3D8Format.h"
#include "platform/d3d8/D3D8Resources.h"
#include "platform/d3d8/D3D8Types.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/Direct3DDevice8.h"
