#pragma once
// Ids of the basic scenario's cast that the chat and party tests name, and one nobody knows.

#include <cstdint>

inline constexpr int32_t kSparrow = 4111;
inline constexpr int32_t kBessa = 4102;
inline constexpr int32_t kStranger = 4999;
