#pragma once
// The F4 screenshot: the back buffer as a JPEG in the screenshots directory, named by the local time
// ("%s%02d_%02d_%02d_%02d_%02d.jpg": directory, month, day, hour, minute, second). Quality 100 from a
// 32-bit back buffer, 90 from R5G6B5; other formats write nothing. A screenshot never replaces an
// existing file and never leaves a partial one: it is written under a temporary name and then linked
// to its own name.

#include <ctime>
#include <string>

// Called with "Screenshot taken\n" when a file was written; the start-up points it at the chat
// window. Null shows nothing.
using ScreenshotNotify = void (*)(const char* text);
void setScreenshotNotify(ScreenshotNotify notify);

void takeScreenshot();
// The file name of a screenshot taken at that local time.
std::string screenshotFileName(const char* directory, const std::tm& time);
