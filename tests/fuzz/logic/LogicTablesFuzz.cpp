// Feeds arbitrary bytes to the game model's text and record readers: the first byte chooses the data
// directory table (read from a scratch "logicinfo2.txt") or a profile record read from a memory file.

#include "engine/MemFile.h"
#include "logic/DirectoryTable.h"
#include "logic/GameFileLookup.h"
#include "logic/Profile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchDir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/vr_fuzz_logic_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp") + "/";
    }();
    return dir;
}

void readTable(const uint8_t* data, size_t size) {
    const std::string path = scratchDir() + "logicinfo2.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    setGameFileLookup(scratchDir().c_str(), nullptr);
    DirectoryTable table;
    char out[256];
    for (int i = 0; i < table.Count(); ++i) {
        if (table.GetPath(table.KeyAt(i).c_str(), out) != 1 || std::strlen(out) > DirectoryTable::kMaxText) {
            __builtin_trap();
        }
    }
}

void readProfile(const uint8_t* data, size_t size) {
    CMemFile file;
    file.Attach(const_cast<uint8_t*>(data), static_cast<int>(size), false);
    CProfile profile;
    profile.Read(file);
    profile.Evaluate(2.0f);
    profile.StepsFor(1000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 65536) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        readTable(data + 1, size - 1);
    } else {
        readProfile(data + 1, size - 1);
    }
    return 0;
}
