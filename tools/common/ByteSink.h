#pragma once
// A growing little-endian byte buffer for the file writers of the tools: fields appended in order, and
// fields patched at a known offset once what they point at has been laid out.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteSink {
public:
    void u8(uint8_t v) { m_Bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        u32(bits);
    }
    // A NUL-terminated text in a zero-filled field; longer texts are cut to size - 1.
    void text(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            u8(i + 1 < size && i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
    }
    // A text in a zero-padded field that it may fill completely.
    void padded(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
    }
    void zeros(size_t n) { m_Bytes.insert(m_Bytes.end(), n, 0); }

    size_t size() const { return m_Bytes.size(); }
    void patchU16(size_t at, uint16_t v) {
        m_Bytes[at] = static_cast<uint8_t>(v);
        m_Bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void patchU32(size_t at, uint32_t v) {
        patchU16(at, static_cast<uint16_t>(v));
        patchU16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    void patchI32(size_t at, int32_t v) { patchU32(at, static_cast<uint32_t>(v)); }
    void patchBytes(size_t at, const std::vector<uint8_t>& bytes) {
        std::memcpy(m_Bytes.data() + at, bytes.data(), bytes.size());
    }

    std::vector<uint8_t> take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};
