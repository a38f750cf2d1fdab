#pragma once
// The fuzzer's bytes as one archive entry: an exactly sized heap copy in a memory file, so that a read
// past the entry is caught by the address sanitizer.

#include "engine/MemFile.h"

#include <cstdint>
#include <cstring>
#include <memory>

class FuzzEntry {
public:
    FuzzEntry(const uint8_t* data, size_t size) : m_Bytes(std::make_unique<uint8_t[]>(size)) {
        if (size > 0) {
            std::memcpy(m_Bytes.get(), data, size);
        }
        m_File.Attach(m_Bytes.get(), static_cast<int>(size), false);
    }
    CMemFile& File() { return m_File; }

private:
    std::unique_ptr<uint8_t[]> m_Bytes;
    CMemFile m_File;
};
