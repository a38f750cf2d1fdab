#pragma once
// The liquids archive's "config" entry: 36-byte records up to the end of the entry.

#include "emf_tools/EMFFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads every record into records and sets plasmaImages to the largest plasma index + 1 (0 without
// records). A record whose texture index is not below textureCount, or whose plasma index has no
// image entry (plasma p lies at entry p + 1, so it must be below plasmaEntries), fails the whole
// entry with EMFERR_INVALID_DATA_FORMAT. Bytes after the last whole record are ignored (logged).
int emfParseLiquidsConfig(const uint8_t* data, size_t size, uint32_t textureCount, uint32_t plasmaEntries,
                          std::vector<EMFLiquidRecord>& records, uint32_t& plasmaImages);
