#pragma once
// A bounded little-endian reader over an image file in memory: every read checks the remaining
// length first, and a failed read leaves the reader failed, so a parser checks once at the end.

#include <cstddef>
#include <cstdint>

class D3DXByteReader {
public:
    D3DXByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t size() const { return m_size; }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    bool failed() const { return m_failed; }
    const uint8_t* data() const { return m_data; }

    // Moves to an absolute offset; fails past the end.
    bool seek(size_t offset) {
        if (offset > m_size) {
            m_failed = true;
            return false;
        }
        m_pos = offset;
        return true;
    }
    bool skip(size_t count) { return count <= remaining() ? seek(m_pos + count) : fail(); }

    uint8_t u8() {
        if (!need(1)) {
            return 0;
        }
        return m_data[m_pos++];
    }
    uint16_t u16() {
        if (!need(2)) {
            return 0;
        }
        const uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) {
            return 0;
        }
        const uint32_t v = static_cast<uint32_t>(m_data[m_pos]) |
                           (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
                           (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) |
                           (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // A view of the next count bytes, or null (and failed) when fewer remain.
    const uint8_t* bytes(size_t count) {
        if (!need(count)) {
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

private:
    bool need(size_t count) { return count <= remaining() ? true : fail(); }
    bool fail() {
        m_failed = true;
        return false;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};
