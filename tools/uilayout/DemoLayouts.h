#pragma once
// The layout sources of data/ui (built into the library, so the demo writers need no source tree at
// run time) and their compiled files as game archive entries "ui\<name>.ui".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace uilayout {

struct DemoLayoutSource {
    const char* name;
    const char* text;
};

const std::vector<DemoLayoutSource>& demoLayoutSources();

// Every source compiled; false (with the source's name and the reason) when one does not compile.
bool compileDemoLayouts(std::vector<std::pair<std::string, std::vector<uint8_t>>>* entries,
                        std::string* error);

} // namespace uilayout
