/*
 * Reads the server addresses from a text file, starting from the defaults. Each line is tested for
 * both keys by valueOf, and take stores a value only if it looks like a host name. When a key is
 * repeated, the last acceptable value wins.
 */
#include "net/ConnectionSettings.h"

#include "engine/Log.h"
#include "platform/sys/SysPath.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The value after "Key=" with blanks trimmed; empty when the line holds another key.
std::string valueOf(const char* line, const char* key) {
    size_t keyLength = std::strlen(key);
    // The key ignores case, but '=' must follow it directly.
    if (sysCompareNoCaseN(line, key, keyLength) != 0 || line[keyLength] != '=') {
        return std::string();
    }
    std::string value(line + keyLength + 1);
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// Host names and addresses hold letters, digits, '.', '-', ':' (a port) and nothing else.
bool isPlainHost(const std::string& host) {
    for (char c : host) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':') {
            return false;
        }
    }
    return !host.empty();
}

void take(std::string& setting, const std::string& value, const char* key) {
    if (value.empty()) {
        return;
    }
    // A refused value leaves the earlier setting in force.
    if (!isPlainHost(value)) {
        logDebug("connection.ini: %s is not a host name, using %s\n", key, setting.c_str());
        return;
    }
    setting = value;
}

} // namespace

ConnectionSettings readConnectionSettings(const char* path) {
    ConnectionSettings settings;
    FILE* file = sysFopen(path, "rb");
    if (!file) {
        return settings;
    }
    char line[512];
    // A line longer than 511 characters arrives in pieces, each tested as a line.
    while (std::fgets(line, sizeof(line), file)) {
        take(settings.gameServer, valueOf(line, "GameServer"), "GameServer");
        take(settings.updateHost, valueOf(line, "UpdateHost"), "UpdateHost");
    }
    std::fclose(file);
    return settings;
}
