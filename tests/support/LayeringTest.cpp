// The layers above platform/ reach SDL, OpenGL and OpenAL only through the platform layer: no header of
// those libraries and none of their names appear in their sources.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Whether the line holds what each of the forbidden forms starts with: "#" (an include), "SDL_", or
// "gl" or "al" before a capital. The regular expression, slow on every line of every source, then
// checks only these.
bool mayBeForbidden(const std::string& line) {
    if (line.find('#') != std::string::npos || line.find("SDL_") != std::string::npos) {
        return true;
    }
    for (size_t at = 0; at + 2 < line.size(); ++at) {
        if ((line[at] == 'g' || line[at] == 'a') && line[at + 1] == 'l' && line[at + 2] >= 'A' &&
            line[at + 2] <= 'Z') {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(Layering, NoSdlGlOrAlOutsideThePlatformLayer) {
    const std::regex forbidden(
        R"(#\s*include\s*[<"](SDL2?/|GL/|EGL/|AL/)|\bSDL_[A-Za-z]|\bgl[A-Z][a-z]+\(|\bal[A-Z][a-z]+\()");
    const char* layers[] = {"engine", "sound", "models", "fx", "emf_tools", "EMFShops",
                            "world",  "logic", "net",    "ui", "screens",   "client"};
    std::vector<std::string> found;
    int files = 0;
    for (const char* layer : layers) {
        const fs::path root = fs::path(SOURCE_ROOT) / layer;
        if (!fs::exists(root)) {
            continue;
        }
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            const std::string extension = item.path().extension().string();
            if (!item.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                continue;
            }
            ++files;
            std::ifstream in(item.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                if (mayBeForbidden(line) && std::regex_search(line, forbidden)) {
                    found.push_back(item.path().string() + ":" + std::to_string(number) + ": " + line);
                }
            }
        }
    }
    EXPECT_GT(files, 0);
    std::ostringstream list;
    for (const std::string& place : found) {
        list << place << "\n";
    }
    EXPECT_TRUE(found.empty()) << list.str();
}
