#pragma once
// Everything of the D3DX stand-in that game code uses.

#include "platform/d3dx/D3DXFvf.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/d3dx/D3DXMatrixStack.h"
#include "platform/d3dx/D3DXTexture.h"
