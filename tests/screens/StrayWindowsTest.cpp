// Every module file of the game screens with one more top-level window that none of its module's slots
// holds: the loader deletes it, one log line for each, after the module's Bind has freed windows of its
// table (the tavern's spare buttons, the computer screen's popup placeholder, the party bar's
// placeholders and spare texts). The sanitizer build sees that nothing reads those windows afterwards.

#include "tests/screens/ScreenFixture.h"

#include "engine/MemFile.h"
#include "screens/ScreenRows.h"
#include "ui/InWnd.h"
#include "ui/LayoutRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kStrayName = "StrayWindow";

// The layout file's bytes with a plain window appended to its top-level windows.
std::vector<uint8_t> withStrayWindow(const std::vector<uint8_t>& bytes, const char* path) {
    std::vector<uint8_t> copy = bytes;
    CMemFile file;
    file.Attach(copy.data(), static_cast<int>(copy.size()), false);
    LayoutFile layout;
    EXPECT_TRUE(parseLayoutFile(file, path, layout)) << path;
    auto stray = std::make_unique<LayoutRecord>();
    stray->name = kStrayName;
    stray->type = kWndPlain;
    stray->width = 10;
    stray->height = 10;
    stray->depth = 0.5f;
    stray->color = 0xFFFFFFFF;
    layout.windows.push_back(std::move(stray));
    const std::string text = writeLayoutRecords(layout);
    return {text.begin(), text.end()};
}

class StrayWindowTest : public ScreenTest {
protected:
    bool changeInterfaceEntries(ArchiveEntries& entries) override {
        for (const UIScreenRow& row : gameScreenRows().rows) {
            for (auto& [name, bytes] : entries) {
                if (row.file && name == row.file) {
                    bytes = withStrayWindow(bytes, row.file);
                    files.push_back(row.file);
                }
            }
        }
        return true;
    }

    std::vector<std::string> files;
};

TEST_F(StrayWindowTest, EveryModuleFileLoadsWithAWindowNoneOfItsSlotsHolds) {
    EXPECT_EQ(files.size(), 18u) << "every row with a layout file";
    const std::string log = debugLog();
    for (const std::string& file : files) {
        const std::string line = "Layout " + file + ": top-level window " + kStrayName +
                                 " is in none of the module's slots: deleted\n";
        EXPECT_NE(log.find(line), std::string::npos) << file;
    }
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    frame();
    EXPECT_EQ(findWindow(kStrayName), nullptr);
}

} // namespace
