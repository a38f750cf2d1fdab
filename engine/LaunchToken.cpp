/*
 * Renders the build's launch number as text and compares a command-line argument with it; a null
 * argument never matches.
 */
#include "engine/LaunchToken.h"

#include <cstring>

void formatLaunchToken(uint64_t number, char (&text)[kLaunchTokenLength + 1]) {
    static const char digits[] = "0123456789ABCDEF";
    text[kLaunchTokenLength] = 0;
    // Fills from the right: 0x1F puts F in text[15], 1 in text[14], then zeros.
    for (int i = kLaunchTokenLength - 1; i >= 0; --i) {
        text[i] = digits[number & 0xF];
        number >>= 4;
    }
}

uint64_t launchNumber() {
    return VR_LAUNCH_NUMBER;
}

bool isLaunchToken(const char* argument) {
    char token[kLaunchTokenLength + 1];
    formatLaunchToken(launchNumber(), token);
    return argument && std::strcmp(argument, token) == 0;
}
