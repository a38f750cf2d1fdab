/*
 * Compiles the built-in layout sources one after another on a single workbench and appends each
 * result to the caller's entries.
 */
#include "tools/uilayout/DemoLayouts.h"
#include "tools/uilayout/LayoutWorkbench.h"

namespace uilayout {

bool compileDemoLayouts(std::vector<std::pair<std::string, std::vector<uint8_t>>>* entries,
                        std::string* error) {
    LayoutWorkbench bench;
    if (!bench.Ready()) {
        *error = "no device to build the layouts on";
        return false;
    }
    for (const DemoLayoutSource& source : demoLayoutSources()) {
        std::string layout;
        // The first failure ends the run, but entries appended before it stay in the list, so the
        // caller should discard them on false.
        if (!bench.Compile(source.text, &layout, error)) {
            *error = std::string(source.name) + ".uilayout: " + *error;
            return false;
        }
        entries->emplace_back(std::string("ui\\") + source.name + ".ui",
                              std::vector<uint8_t>(layout.begin(), layout.end()));
    }
    return true;
}

} // namespace uilayout
