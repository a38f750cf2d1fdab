#pragma once
// The F4 screenshot: the back buffer as a JPEG in the screenshots directory, named by the local time
// ("%s%02d_%02d_%02d_%02d_%02d.jpg": directory, month, day, hour, minute, second). Quality 100 from a
// 32-bit back buffer, 90 from R5G6B5; other formats write nothing. A screenshot never replaces an
// existing file and never leaves a partial one: it is written under a temporary name and then linked
// to its own name.

#include <ctime>
#include <string>

class IDirect3DDevice8;

// Called with "Screenshot taken\n" when a file was written; the start-up points it at the chat
// window. Null shows nothing.
using ScreenshotNotify = void (*)(const char* text);
void setScreenshotNotify(ScreenshotNotify notify);

void takeScreenshot();
// The back buffer as it stands (the display mode's size of it), written without loss to the path as an
// uncompressed 24-bit TGA (type 2, rows top-down): the colour of a 32-bit buffer as it is, an R5G6B5
// buffer's channels widened by repeating their top bits; the alpha, which the screen does not show, is
// left out. Written under a temporary name and renamed over the path. False, with a log line and nothing
// written, for no device, a back buffer that cannot be read, another format or a file that cannot be
// written.
bool writeBackBufferTga(IDirect3DDevice8* device, const char* path);
// The file name of a screenshot taken at that local time.
std::string screenshotFileName(const char* directory, const std::tm& time);
