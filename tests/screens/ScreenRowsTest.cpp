// The game's screen rows: the twenty modules in the loading order, each with its layout file, its
// module kind and the slots its Bind reads; the medic's and the log-in window's roots leave the UI
// manager's list.

#include "screens/ScreenRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenRows, TheTwentyModulesInTheirLoadingOrder) {
    // One expected row. A null file marks a module without a layout file of its own; both such
    // rows, Missions and StatsSwitch, also expect 0 slots.
    struct Row {
        const char* file;
        UIModuleKind kind;
        int slots;
        bool rootLeavesList;
    };
    // Rows are matched by position, so a module inserted or moved in the game's table shifts the
    // rows after it and has to be entered here at the same place.
    const Row expected[] = {
        {"ui\\computer.ui", UIModuleKind::Computer, 18, false},
        {"ui\\medic.ui", UIModuleKind::Medic, 7, true},
        {"ui\\inventory.ui", UIModuleKind::Inventory, 13, false},
        {"ui\\mainpanel.ui", UIModuleKind::MainPanel, 2, false},
        {"ui\\shopwindow.ui", UIModuleKind::Shop, 16, false},
        {"ui\\trade.ui", UIModuleKind::Trade, 9, false},
        {"ui\\tavern.ui", UIModuleKind::Tavern, 8, false},
        {"ui\\arena.ui", UIModuleKind::Arena, 10, false},
        {"ui\\equipment.ui", UIModuleKind::Equipment, 31, false},
        {nullptr, UIModuleKind::Missions, 0, false},
        {"ui\\statsbase.ui", UIModuleKind::StatsBase, 5, false},
        {"ui\\statsprotection.ui", UIModuleKind::StatsProtection, 4, false},
        {nullptr, UIModuleKind::StatsSwitch, 0, false},
        {"ui\\dings.ui", UIModuleKind::Dings, 4, false},
        {"ui\\skillslists.ui", UIModuleKind::SkillsLists, 4, false},
        {"ui\\toppierdolnik.ui", UIModuleKind::TopBar, 3, false},
        {"ui\\party.ui", UIModuleKind::Party, 17, false},
        {"ui\\options.ui", UIModuleKind::Options, 26, false},
        {"ui\\loginwindow.ui", UIModuleKind::Login, 4, true},
        {"ui\\chat.ui", UIModuleKind::Chat, 11, false},
    };
    const UIScreenRows rows = gameScreenRows();
    // A fatal check, because the loop below indexes the game's rows by the length of the expected
    // table and would read past the end of a shorter one.
    ASSERT_EQ(rows.rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const UIScreenRow& row = rows.rows[i];
        // A null file is compared as "-", since a std::string cannot be built from a null pointer;
        // strings also make the check compare the text, not the addresses.
        EXPECT_EQ(std::string(row.file ? row.file : "-"),
                  std::string(expected[i].file ? expected[i].file : "-"))
            << "row " << i + 1;
        // Failures count rows from 1: a mismatch at i = 9 is reported as "row 10", the Missions
        // row.
        EXPECT_EQ(row.kind, expected[i].kind) << "row " << i + 1;
        EXPECT_EQ(row.slots, expected[i].slots) << "row " << i + 1;
        EXPECT_EQ(row.rootLeavesList, expected[i].rootLeavesList) << "row " << i + 1;
    }
}

} // namespace
