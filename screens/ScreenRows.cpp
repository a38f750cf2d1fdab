#include "screens/ScreenRows.h"

#include <iterator>

UIScreenRows gameScreenRows() {
    UIScreenRows rows;
    const UIScreenRow table[] = {
        {"ui\\computer.ui", UIModuleKind::Computer, 18},
        {"ui\\medic.ui", UIModuleKind::Medic, 7, nullptr, true},
        {"ui\\inventory.ui", UIModuleKind::Inventory, 13},
        {"ui\\mainpanel.ui", UIModuleKind::MainPanel, 2},
        {"ui\\shopwindow.ui", UIModuleKind::Shop, 16},
        {"ui\\trade.ui", UIModuleKind::Trade, 9},
        {"ui\\tavern.ui", UIModuleKind::Tavern, 8},
        {"ui\\arena.ui", UIModuleKind::Arena, 10},
        {"ui\\equipment.ui", UIModuleKind::Equipment, 31},
        {nullptr, UIModuleKind::Missions, 0},
        {"ui\\statsbase.ui", UIModuleKind::StatsBase, 5},
        {"ui\\statsprotection.ui", UIModuleKind::StatsProtection, 4},
        {nullptr, UIModuleKind::StatsSwitch, 0},
        {"ui\\dings.ui", UIModuleKind::Dings, 4},
        {"ui\\skillslists.ui", UIModuleKind::SkillsLists, 4},
        {"ui\\toppierdolnik.ui", UIModuleKind::TopBar, 3},
        {"ui\\party.ui", UIModuleKind::Party, 17},
        {"ui\\options.ui", UIModuleKind::Options, 26},
        {"ui\\loginwindow.ui", UIModuleKind::Login, 4, nullptr, true},
        {"ui\\chat.ui", UIModuleKind::Chat, 11},
    };
    rows.rows.assign(std::begin(table), std::end(table));
    return rows;
}
