#pragma once
// The splash tests' pictures and their real-time wait for the splash thread.

#include "engine/JpegImage.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

// A 64 x 48 JPEG of one colour.
inline void writeSplashPicture(const std::string& path, uint8_t red, uint8_t blue) {
    std::vector<uint8_t> pixels(64 * 48 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = blue;
        pixels[i + 2] = red;
    }
    ASSERT_TRUE(SaveJpegFrom32(path.c_str(), 64, 48, pixels.data(), 64 * 4));
}

// Waits in real time (at most 20 s) for the condition.
template <typename Condition> bool eventually(Condition condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
