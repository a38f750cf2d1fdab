#pragma once
// The RIFF/WAVE reader of the sound items: the PCM format and a copy of the sample data.

#include "platform/dsound/DSound.h"

#include <cstdint>

class CMemFile;

// Reads from the memory file's cursor: "RIFF", "WAVE", then "fmt " as the first chunk, other chunks up
// to "data". Gives the format as stored and a new[] copy of the samples (the caller frees it with
// delete[]). False with a log line for anything else: other chunk order, chunk sizes past the end of
// the data, a format chunk shorter than 16 bytes, a format other than PCM, a zero block alignment.
bool parseWave(CMemFile& file, WAVEFORMATEX& format, uint8_t*& data, DWORD& size);
