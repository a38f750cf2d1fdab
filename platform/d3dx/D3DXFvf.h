#pragma once
// Vertex sizes of flexible vertex formats.

#include "platform/sys/WinTypes.h"

// Bytes of one vertex of the format (position, blend weights, normal, point size, colours and every
// texture-coordinate set with its own size); 0 for a code without a position.
UINT D3DXGetFVFVertexSize(DWORD fvf);
