#include "logic/GameFileLookup.h"

#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/SysPath.h"

namespace {

struct Lookup {
    std::string gameDir;
    FindFileInSubdirectoriesFn find = nullptr;
};

// Never destroyed: set by the start-up after the exit guard was armed, and read by the directory tables
// that the start-up and the showcase's first frame make.
Lookup& lookup() {
    static NeverDestroyed<Lookup> instance;
    return *instance;
}

} // namespace

void setGameFileLookup(const char* gameDir, FindFileInSubdirectoriesFn find) {
    lookup().gameDir = gameDir != nullptr ? gameDir : "";
    lookup().find = find;
}

const std::string& gameFileDirectory() {
    return lookup().gameDir;
}

bool findGameFile(const char* name, std::string& path) {
    if (lookup().find != nullptr) {
        char found[1024] = {};
        if (lookup().find(name, found) == nullptr) {
            return false;
        }
        path = found;
        return true;
    }
    path = lookup().gameDir + name;
    return sysFileExists(path.c_str());
}
