#pragma once
// JPEG files through libjpeg: encoders from locked surfaces of three pixel layouts (3-component RGB,
// library defaults, the given quality), and the decoder of the splash pictures. Errors inside the
// library fail the call (with a log line) instead of ending the process; an encoder that fails
// removes the file it began.

#include "platform/gdi/WinGdi.h"

#include <cstdint>

// Source rows are pitch bytes apart. 32-bit pixels are B, G, R, X in memory; 565 words expand by
// plain shifts (white is 248, 252, 248); 24-bit pixels are B, G, R.
bool SaveJpegFrom32(const char* path, int width, int height, const uint8_t* bits, int pitch,
                    int quality = 100);
bool SaveJpegFrom565(const char* path, int width, int height, const uint8_t* bits, int pitch,
                     int quality = 90);
bool SaveJpegFrom24(const char* path, int width, int height, const uint8_t* bits, int pitch,
                    int quality = 100);

// A new buffer (delete[]) of width x height x 3 bytes R, G, B, rows bottom-up.
bool LoadJpegRgb(const char* path, uint8_t** buffer, int* width, int* height);
// A 24-bit bottom-up DIB section of the picture; null when decoding or the section fails.
HBITMAP LoadJpegToDib(const char* path, HDC dc);
