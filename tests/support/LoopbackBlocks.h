#pragma once
// Loopback addresses of the programs that start a server. The game port is fixed (2001), so programs
// that CTest runs side by side must never share an address: each takes its own block 127.B.0.0/16
// from this table, and each of its tests one address inside the block. 127.0.0.0/16 (B = 0) stays
// for the demo and manual runs. A new program that starts a server adds its row here. Another run of
// the same program (from a second checkout on the machine) uses the same block: servers on a fixed
// port take their address with takeAddress, which skips addresses held by the other run.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace loopback {

struct Row {
    std::string_view program;
    int block; // B of 127.B.0.0/16
};

inline constexpr Row kRows[] = {
    {"test_net", 1},
    {"bench_net_roundtrip", 2},
    {"test_net_update", 3},
    {"test_e2e_client", 4},
    {"test_ui_chat_wiring", 5},
    {"test_net_player", 6},
    {"test_ui_state_udp", 7},
    {"bench_world_frame_null", 8},
    {"test_e2e_showcase", 9},
    {"test_screens", 10},
    {"test_net_wipe", 11},
    {"test_screens_computer", 20},
    {"test_screens_options", 23},
    {"test_screens_gear", 25},
    {"test_e2e_autopilot", 102},
    {"test_screens_hud", 100},
    {"test_screens_chat", 98},
    {"test_screens_pages", 99},
    {"test_screens_choice", 93},
    {"test_e2e_demo", 121},
    {"test_screens_items", 96},
    {"bench_time_to_world", 141},
    {"bench_game_frame", 142},
    {"test_screens_creation", 94},
    {"test_screens_shop", 97},
};

// True when every row has a block from 1 to 255 and no block or program appears twice.
constexpr bool rowsAreDistinct() {
    for (size_t i = 0; i < std::size(kRows); ++i) {
        if (kRows[i].block < 1 || kRows[i].block > 255) {
            return false;
        }
        for (size_t j = i + 1; j < std::size(kRows); ++j) {
            if (kRows[i].block == kRows[j].block || kRows[i].program == kRows[j].program) {
                return false;
            }
        }
    }
    return true;
}
static_assert(rowsAreDistinct(), "every program that starts a server needs its own loopback block");

// The block of a program's row; 0 when the program has no row.
constexpr int blockOf(std::string_view program) {
    for (const Row& row : kRows) {
        if (row.program == program) {
            return row.block;
        }
    }
    return 0;
}

// The n-th address of block B, counting from 1: 127.B.0.1, 127.B.0.2, ... 127.B.255.254.
// Empty for a block or an n out of range.
inline std::string address(int block, int n) {
    if (block < 1 || block > 255 || n < 1 || n > 65534) {
        return {};
    }
    return "127." + std::to_string(block) + "." + std::to_string(n >> 8) + "." + std::to_string(n & 0xFF);
}

// Calls take(address) with the n-th address of the block, then the following ones, until take
// answers true (it binds a server there and answers whether that worked). Answers the address
// taken and leaves n on it; empty when the block ends or `tries` addresses in a row were held.
template <typename Take> std::string takeAddress(int block, int& n, Take take, int tries = 64) {
    for (int i = 0; i < tries; ++i, ++n) {
        std::string candidate = address(block, n);
        if (candidate.empty()) {
            return {};
        }
        if (take(candidate)) {
            return candidate;
        }
    }
    return {};
}

} // namespace loopback
