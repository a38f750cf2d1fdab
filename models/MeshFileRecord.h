#pragma once
// Field access inside a block of a mesh file that has already been checked to lie within the data:
// little-endian fields by their offset from the block's start.

#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <cstring>

class MeshFileBlock {
public:
    MeshFileBlock(const CMemFile& file, int base)
        : m_pData(file.GetData()), m_iBase(base), m_iSize(file.GetSize()) {}

    int Base() const { return m_iBase; }
    int16_t I16(int offset) const { return static_cast<int16_t>(readLeU16(At(offset, 2))); }
    uint16_t U16(int offset) const { return readLeU16(At(offset, 2)); }
    int32_t I32(int offset) const { return readLeI32(At(offset, 4)); }
    uint32_t U32(int offset) const { return readLeU32(At(offset, 4)); }
    uint8_t U8(int offset) const { return *At(offset, 1); }
    float F32(int offset) const { return readLeF32(At(offset, 4)); }
    D3DXVECTOR3 Vec3(int offset) const { return D3DXVECTOR3(F32(offset), F32(offset + 4), F32(offset + 8)); }
    D3DXQUATERNION Quat(int offset) const {
        return D3DXQUATERNION(F32(offset), F32(offset + 4), F32(offset + 8), F32(offset + 12));
    }
    D3DXMATRIX Matrix(int offset) const {
        D3DXMATRIX m;
        for (int i = 0; i < 16; ++i) {
            m.m[i / 4][i % 4] = F32(offset + 4 * i);
        }
        return m;
    }
    // A name field of size bytes, cut at its first zero and always terminated.
    template <size_t N> void Name(int offset, int size, char (&out)[N]) const {
        const uint8_t* field = At(offset, size);
        size_t length = 0;
        while (length < static_cast<size_t>(size) && length + 1 < N && field[length] != 0) {
            ++length;
        }
        std::memcpy(out, field, length);
        out[length] = 0;
    }

private:
    // The bytes of a field; a field outside the data (which the callers' checks rule out) reads as zeros.
    const uint8_t* At(int offset, int size) const {
        static const uint8_t kZeros[512] = {};
        const int64_t at = static_cast<int64_t>(m_iBase) + offset;
        if (m_pData == nullptr || offset < 0 || size > static_cast<int>(sizeof(kZeros)) || at < 0 ||
            at + size > m_iSize) {
            return kZeros;
        }
        return m_pData + at;
    }

    const uint8_t* m_pData;
    int m_iBase;
    int m_iSize;
};

// True when count records of size bytes starting at offset lie inside the file.
inline bool meshBlockFits(const CMemFile& file, int64_t offset, int64_t count, int64_t size) {
    return offset >= 0 && count >= 0 && offset + count * size <= file.GetSize();
}

// Logs why a mesh file is refused; always false.
bool refuseMeshFile(const char* source, const char* block, const char* why);
