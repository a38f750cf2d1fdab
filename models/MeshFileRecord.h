#pragma once
// Field access inside a block of a mesh file that has already been checked to lie within the data:
// little-endian fields by their offset from the block's start, read through the memory file.

#include "engine/MemFile.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <cstdio>

class MeshFileBlock {
public:
    MeshFileBlock(CMemFile& file, int base) : m_File(file), m_iBase(base) {}

    int Base() const { return m_iBase; }
    int16_t I16(int offset) const {
        uint16_t value = 0;
        At(offset).ReadUInt16(value);
        return static_cast<int16_t>(value);
    }
    uint16_t U16(int offset) const {
        uint16_t value = 0;
        At(offset).ReadUInt16(value);
        return value;
    }
    int32_t I32(int offset) const {
        int32_t value = 0;
        At(offset).ReadInt32(value);
        return value;
    }
    uint32_t U32(int offset) const {
        uint32_t value = 0;
        At(offset).ReadUInt32(value);
        return value;
    }
    uint8_t U8(int offset) const {
        uint8_t value = 0;
        At(offset).ReadUInt8(value);
        return value;
    }
    float F32(int offset) const {
        float value = 0.0f;
        At(offset).ReadFloat32(value);
        return value;
    }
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
        char field[512] = {};
        const int n = size < static_cast<int>(sizeof(field)) - 1 ? size : static_cast<int>(sizeof(field)) - 1;
        At(offset).Read(field, n);
        std::snprintf(out, N, "%s", field);
    }

private:
    CMemFile& At(int offset) const {
        m_File.Seek(m_iBase + offset, 0);
        return m_File;
    }

    CMemFile& m_File;
    int m_iBase;
};

// True when count records of size bytes starting at offset lie inside the file.
inline bool meshBlockFits(const CMemFile& file, int64_t offset, int64_t count, int64_t size) {
    return offset >= 0 && count >= 0 && offset + count * size <= file.GetSize();
}

// Logs why a mesh file is refused; always false.
bool refuseMeshFile(const char* source, const char* block, const char* why);
