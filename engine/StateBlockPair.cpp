/*
 * Turns one callback that sets device states into two separate state blocks, each recorded between
 * BeginStateBlock and EndStateBlock, and deletes the pair again on request.
 */
#include "engine/StateBlockPair.h"

#include "engine/Log.h"

namespace {

void deleteBlock(IDirect3DDevice8* device, DWORD& block) {
    if (block != 0 && device) {
        device->DeleteStateBlock(block);
    }
    // The handle is zeroed even without a device, so a second release does nothing.
    block = 0;
}

void recordBlock(IDirect3DDevice8* device, DWORD& block,
                 const std::function<void(IDirect3DDevice8*)>& setStates, const char* source, int line) {
    // The old block goes first, so a failed begin already leaves the handle at 0.
    deleteBlock(device, block);
    if (FAILED(device->BeginStateBlock())) {
        logDebug("Failed to begin state block recording !\n");
        return;
    }
    setStates(device);
    if (FAILED(device->EndStateBlock(&block))) {
        block = 0;
        logDebug("Failed to create state block in file %s at line %d !\n", source, line);
    }
}

} // namespace

void recordStateBlockPair(IDirect3DDevice8* device, DWORD& applyBlock, DWORD& saveBlock,
                          const std::function<void(IDirect3DDevice8*)>& setStates, const char* source,
                          int line) {
    if (!device) {
        return;
    }
    recordBlock(device, applyBlock, setStates, source, line);
    // The callback runs once for each block, so it must set the same states both times.
    recordBlock(device, saveBlock, setStates, source, line);
    DWORD passes = 0;
    if (FAILED(device->ValidateDevice(&passes))) {
        logDebug("Failed to validate device during state block initialization !\n\n");
    }
}

void releaseStateBlockPair(IDirect3DDevice8* device, DWORD& applyBlock, DWORD& saveBlock) {
    deleteBlock(device, applyBlock);
    deleteBlock(device, saveBlock);
}
