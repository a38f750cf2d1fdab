// The tour's reader: the C++ one of the end-to-end tests and tools/autopilot-script.sh of tools/demo.sh
// give the same script, so that the demo and the tests cannot drift apart.

#include "TourScript.h"
#include "tests/support/CommandRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The shell reader's output for a file.
std::string shellScript(const fs::path& file) {
    const std::string command = "bash '" VR_SOURCE_ROOT "/tools/autopilot-script.sh' '" + file.string() + "'";
    return runCommand(command).output;
}

struct Case {
    const char* name;
    const char* file;
    const char* script;
};

const Case kCases[] = {
    {"plain", "frames 1\nclose\n", "frames 1; close"},
    {"comments and blanks", "# a tour\n\nframes 1\n   # indented note\n\t\nclose", "frames 1; close"},
    {"blanks around commands", "  frames 2 \t\r\n\ttype \"a b\"  \r\n", "frames 2; type \"a b\""},
    {"a '#' inside a command", "chat #SPARROW \\TELL HI\n", "chat #SPARROW \\TELL HI"},
    {"only comments", "# nothing\n\n", ""},
};

TEST(TourScript, BothReadersSkipCommentsAndBlanksAndJoinTheCommands) {
    const fs::path file = fs::temp_directory_path() / ("vr_tour_" + std::to_string(getpid()) + ".autopilot");
    for (const Case& c : kCases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.file;
        EXPECT_EQ(readAutopilotScript(file), c.script) << c.name;
        EXPECT_EQ(shellScript(file), c.script) << c.name;
    }
    fs::remove(file);
}

// The tests' reader can take some of the sections: those whose heading starts with one of the names.
TEST(TourScript, SectionsAreTakenByTheirHeadings) {
    const fs::path file = fs::temp_directory_path() / ("vr_tour_" + std::to_string(getpid()) + ".autopilot");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "# The tour.\n# More about it.\n\n# Log in.\nclick A\n\nclick B\n# The world: a note\n# on two "
           "lines\n"
           "frames 1\n# Fight.\nclick C\n";
    EXPECT_EQ(readAutopilotScript(file, {"Log in"}), "click A; click B");
    EXPECT_EQ(readAutopilotScript(file, {"Fight", "Log in"}), "click A; click B; click C");
    EXPECT_EQ(readAutopilotScript(file, {"The world"}), "frames 1");
    EXPECT_EQ(readAutopilotScript(file, {"on two lines"}), "");
    EXPECT_EQ(readAutopilotScript(file, {"Nothing"}), "");
    EXPECT_EQ(readAutopilotScript(file), "click A; click B; frames 1; click C");
    fs::remove(file);
}

TEST(TourScript, TheDemoTourReadsTheSameBothWays) {
    const fs::path tour = VR_SOURCE_ROOT "/data/demo/tour.autopilot";
    const std::string script = readAutopilotScript(tour);
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(shellScript(tour), script);
    // The tour starts at the main menu and logs in through its screens.
    EXPECT_EQ(script.rfind("wait-window Connect", 0), 0u) << script;
    EXPECT_EQ(script.find("login "), std::string::npos) << script;
}

// The tour's walks and turns are held by time: frames held would carry the player further on a slow
// machine, away from where the next station looks.
TEST(TourScript, TheDemoTourHoldsItsKeysByTime) {
    const std::string script = "; " + readAutopilotScript(VR_SOURCE_ROOT "/data/demo/tour.autopilot");
    EXPECT_NE(script.find("; hold-ms "), std::string::npos) << script;
    EXPECT_EQ(script.find("; hold "), std::string::npos) << script;
}

} // namespace
