#pragma once
// Layout files for the tests: records made in code with plain values, written by the layout writer,
// packed into the game archive and read back by the UI manager; and the debug log while a test runs.

#include "UITestDevice.h"

#include "engine/Log.h"
#include "ui/LayoutRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// What logDebug writes while it lives.
class LayoutLog {
public:
    LayoutLog() { setDebugLogPath(m_Path.c_str()); }
    ~LayoutLog() { setDebugLogPath(""); }
    std::string Text() const {
        std::ifstream in(m_Path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    ScratchDir m_Dir{"layout_log"};
    std::string m_Path = m_Dir.path("debug.log");
};

// The first line where two layout texts differ, or empty when they are equal.
inline std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream first(a);
    std::istringstream second(b);
    std::string lineA;
    std::string lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(first, lineA));
        const bool moreB = static_cast<bool>(std::getline(second, lineB));
        if (!moreA && !moreB) {
            return std::string();
        }
        if (moreA != moreB || lineA != lineB) {
            return "line " + std::to_string(line) + ": \"" + (moreA ? lineA : "<end>") + "\" against \"" +
                   (moreB ? lineB : "<end>") + "\"";
        }
    }
}

// The text with the first `from` replaced by `to` (a failure when there is none).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A record of the type at (10, 20), 30 x 40, depth 0.5, white, no texture, no action id.
inline std::unique_ptr<LayoutRecord> layoutRecord(int type, const char* name) {
    auto record = std::make_unique<LayoutRecord>();
    record->name = name;
    record->type = type;
    record->left = 10;
    record->top = 20;
    record->width = 30;
    record->height = 40;
    record->depth = 0.5f;
    record->color = 0xFFFFFFFF;
    record->fontName = "Arial";
    record->fontSize = 8;
    record->text = "~";
    return record;
}

inline std::unique_ptr<LayoutRecord> withId(std::unique_ptr<LayoutRecord> record, int id) {
    record->actionId = id;
    return record;
}

inline LayoutRecord& addChild(LayoutRecord& parent, std::unique_ptr<LayoutRecord> child) {
    parent.children.push_back(std::move(child));
    return *parent.children.back();
}

// A file of the component type with the table entries and the top-level records.
inline std::string layoutText(int componentType, std::vector<int32_t> table,
                              std::vector<std::unique_ptr<LayoutRecord>> windows) {
    LayoutFile file;
    file.version = kLayoutVersion;
    file.componentType = componentType;
    file.table = std::move(table);
    file.windows = std::move(windows);
    return writeLayoutRecords(file);
}

inline std::vector<std::unique_ptr<LayoutRecord>>
layoutWindows(std::unique_ptr<LayoutRecord> first, std::unique_ptr<LayoutRecord> second = nullptr) {
    std::vector<std::unique_ptr<LayoutRecord>> windows;
    windows.push_back(std::move(first));
    if (second) {
        windows.push_back(std::move(second));
    }
    return windows;
}

// The UI test with layout files in the game archive; the windows read are deleted with the test.
class LayoutTest : public UITest {
protected:
    void TearDown() override {
        for (int i = windows.Count() - 1; i >= 0; --i) {
            delete windows[i];
        }
        windows.Free();
        UITest::TearDown();
    }
    // Packs the files (and pictures) as the game archive.
    void useFiles(const std::vector<std::pair<std::string, std::string>>& files,
                  std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures = {}) {
        for (const auto& [name, text] : files) {
            pictures.emplace_back(name, bytesOf(text));
        }
        useArchive(pictures);
    }
    // Reads one file text as "ui\test.ui" into `windows`.
    bool read(const std::string& text, CUIModule* owner = nullptr) {
        useFiles({{"ui\\test.ui", text}});
        return ui->ReadLayoutFile("ui\\test.ui", &windows, &table, &componentType, owner);
    }

    WindowList windows;
    std::vector<CinWnd*> table;
    int componentType = -2;
};
