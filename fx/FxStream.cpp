/*
 * Reads and writes integers and floats over two kinds of stream, a C file and a memory file. The
 * typed methods build on the virtual-style Read and Write of each stream and fix the byte order as
 * little-endian, whatever the machine's own.
 */
#include "fx/FxStream.h"

#include "engine/LittleEndian.h"
#include "engine/MemFile.h"

#include <bit>

bool FxStream::ReadInt32(int32_t& value) {
    uint8_t bytes[4] = {};
    const bool ok = Read(bytes, 4) == 4;
    // A short read gives 0 and false, so the value is defined even at the end of the data.
    value = ok ? static_cast<int32_t>(readLeU32(bytes)) : 0;
    return ok;
}

bool FxStream::ReadFloat(float& value) {
    int32_t bits = 0;
    const bool ok = ReadInt32(bits);
    // The bits are reinterpreted, not converted: 1.0 is stored as the integer 0x3F800000.
    value = std::bit_cast<float>(bits);
    return ok;
}

bool FxStream::WriteInt32(int32_t value) {
    uint8_t bytes[4];
    writeLeU32(bytes, static_cast<uint32_t>(value));
    return Write(bytes, 4) == 4;
}

bool FxStream::WriteFloat(float value) {
    return WriteInt32(std::bit_cast<int32_t>(value));
}

int FxFileStream::Read(void* destination, int n) {
    // A count of zero or less returns 0; cast to size_t, a negative one would become huge.
    return n > 0 ? static_cast<int>(std::fread(destination, 1, static_cast<size_t>(n), m_pFile)) : 0;
}

int FxFileStream::Write(const void* source, int n) {
    return n > 0 ? static_cast<int>(std::fwrite(source, 1, static_cast<size_t>(n), m_pFile)) : 0;
}

bool FxFileStream::SeekRelative(int offset) {
    return std::fseek(m_pFile, offset, SEEK_CUR) == 0;
}

long FxFileStream::Remaining() {
    const long at = std::ftell(m_pFile);
    if (at < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = std::ftell(m_pFile);
    // Measuring moves the file to its end, so the old position is restored before returning.
    std::fseek(m_pFile, at, SEEK_SET);
    return end > at ? end - at : 0;
}

int FxMemStream::Read(void* destination, int n) {
    return m_File.Read(destination, n);
}

int FxMemStream::Write(const void* source, int n) {
    return m_File.Append(source, n);
}

bool FxMemStream::SeekRelative(int offset) {
    return m_File.Seek(offset, 1) >= 0;
}

long FxMemStream::Remaining() {
    return m_File.GetRemaining();
}
