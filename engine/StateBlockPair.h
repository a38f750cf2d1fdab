#pragma once
// Renderers that keep their states in two state blocks with the same content: one applied before they
// draw, and one captured before and applied after drawing, so that the caller's states come back.

#include "platform/d3d8/d3d8.h"

#include <functional>

// Records setStates twice, into applyBlock and then into saveBlock (deleting blocks they held), and
// validates the device. Failures are logged; a failed recording leaves its handle 0 and the other
// block is still recorded. source and line name the recording in the log.
void recordStateBlockPair(IDirect3DDevice8* device, DWORD& applyBlock, DWORD& saveBlock,
                          const std::function<void(IDirect3DDevice8*)>& setStates, const char* source,
                          int line);
// Deletes both blocks that exist and sets their handles to 0.
void releaseStateBlockPair(IDirect3DDevice8* device, DWORD& applyBlock, DWORD& saveBlock);
