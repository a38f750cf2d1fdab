#pragma once
// What the primary and the secondary buffers check and report alike: the PCM format and the caps.

#include "platform/dsound/DSound.h"

// Plain PCM, 1 or 2 channels, 8 or 16 bits, a rate DirectSound accepts, and block alignment and byte
// rate that agree with them.
bool dsValidPcmFormat(const WAVEFORMATEX& format);

// GetFormat: copies the buffer's format into the caller's space of sizeAllocated bytes (at least the
// plain 16-byte format), or with no space only tells the size it needs.
HRESULT dsGetFormat(const WAVEFORMATEX& own, WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten);

// GetCaps for a software buffer with these flags and this size.
HRESULT dsGetCaps(DWORD flags, DWORD bufferBytes, DSBCAPS* caps);
