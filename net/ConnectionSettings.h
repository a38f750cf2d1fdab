#pragma once
// The installation's addresses, from "connection.ini" in the game directory: the lines
// "GameServer= host" and "UpdateHost= host[:port]". A missing file or key means 127.0.0.1.

#include <string>

struct ConnectionSettings {
    std::string gameServer = "127.0.0.1";
    std::string updateHost = "127.0.0.1";
};

// Reads the settings from the file at path (a game-directory name); defaults for what is missing.
ConnectionSettings readConnectionSettings(const char* path = "connection.ini");
