#pragma once
// Bounded little-endian reading of map entries: every read checks what is left, and a read past the
// end fails once and for all (the reader stays failed and reads give zeros).

#include "engine/LittleEndian.h"

#include <cstddef>
#include <cstdint>

class EMFReader {
public:
    EMFReader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(data ? size : 0) {}

    bool ok() const { return m_bOk; }
    size_t position() const { return m_nPos; }
    size_t remaining() const { return m_nSize - m_nPos; }

    // The next n bytes, or null (and the reader fails) when fewer are left.
    const uint8_t* bytes(size_t n) {
        if (!m_bOk || n > remaining()) {
            m_bOk = false;
            return nullptr;
        }
        const uint8_t* p = m_pData + m_nPos;
        m_nPos += n;
        return p;
    }

    // n records of recordSize bytes each, checked without overflow.
    const uint8_t* array(size_t n, size_t recordSize) {
        if (recordSize != 0 && n > remaining() / recordSize) {
            m_bOk = false;
            return nullptr;
        }
        return bytes(n * recordSize);
    }

    uint8_t u8() {
        const uint8_t* p = bytes(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() {
        const uint8_t* p = bytes(2);
        return p ? readLeU16(p) : 0;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        const uint8_t* p = bytes(4);
        return p ? readLeU32(p) : 0;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
    bool m_bOk = true;
};
