#pragma once
// Writes "logicinfo2.txt", the data directory table: the base entry (its path lies in the game
// directory), the first pair (its path lies below the base entry's), every further pair as written,
// then "end". This is the only writer of the file: every part of the game adds its keys here.

#include <string>
#include <utility>
#include <vector>

class LogicInfoWriter {
public:
    LogicInfoWriter(std::string baseKey, std::string basePath);

    // Adds a key and its path; the first key added is resolved below the base directory.
    void Add(const std::string& key, const std::string& path);
    std::string Text() const;
    // The path written for a key (the archive entry names of the game data are built from it); empty
    // for an unknown key.
    std::string Path(const std::string& key) const;

private:
    std::vector<std::pair<std::string, std::string>> m_Entries;
};

// The demo's table: "MainDirectory" data\ (the game-logic archive "data\profiles.dat") and every key of
// the game data, each a directory or entry name inside that archive or a path in the game directory.
LogicInfoWriter demoLogicInfo();
