/*
 * Replies null to any line, without looking at it.
 */
#include "logic/ConsoleCommand.h"

const char* ConsoleCommand(const char* /*line*/) {
    return nullptr;
}
