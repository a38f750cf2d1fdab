#pragma once
// The menu file (".uim"): a little-endian header (fingerprint "uim" 0x01, the number of top-level
// items, the offset of the first one) and 276-byte item records read in pre-order: after a record with
// children the reader goes to the child offset and reads the children before the next sibling, which
// follows wherever the reading stopped. The reader checks every record and child list against the file
// and keeps what it read before a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMenuFingerprint = 0x016D6975;
constexpr size_t kMenuHeaderSize = 12;
constexpr size_t kMenuRecordSize = 276;
constexpr size_t kMenuTextSize = 256;
// Limits of a sound file: deeper nesting or more items are refused.
constexpr int kMenuMaxDepth = 32;
constexpr int kMenuMaxItems = 10000;

struct MenuFileItem {
    int32_t id = 0;
    std::string text;
    int32_t value = 0;
    std::vector<MenuFileItem> children;
};

enum class MenuFileStatus {
    kRead,
    kBadFingerprint,
    // The items before the fault are kept; the fault says what and where.
    kDamaged,
};

struct MenuFileContent {
    MenuFileStatus status = MenuFileStatus::kRead;
    std::string fault;
    std::vector<MenuFileItem> items;
};

MenuFileContent readMenuFile(const uint8_t* data, size_t size);
