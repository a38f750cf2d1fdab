#pragma once
// How the game model finds files beside the archives. Start-up hands over the engine's game directory
// and its sub-directory search; until it does, the game directory is the current directory and a file
// is looked up there only.

#include <string>

// The shape of the engine's findFileInSubdirectories: writes the full path of the first game
// directory or sub-directory holding the file into outPath (at least 256 bytes) and returns it, or
// returns null.
using FindFileInSubdirectoriesFn = char* (*)(const char* name, char* outPath);

// gameDir ends with a backslash; a null find restores the current-directory lookup.
void setGameFileLookup(const char* gameDir, FindFileInSubdirectoriesFn find);

const std::string& gameFileDirectory();
// The full path of the named file, or false when no directory holds it.
bool findGameFile(const char* name, std::string& path);
