/*
 * Turns message bytes into typed values through one moving position. The typed reads, Read and
 * Skip go through Take, which moves the position only after its bounds test, so the bytes wanted
 * then lie just behind it. Need and CheckCount only test and consume nothing.
 */
#include "logic/RecordReader.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"

#include <cstring>

RecordReader::RecordReader(const uint8_t* data, size_t size, size_t position)
    : m_pData(data), m_nSize(data == nullptr ? 0 : size), m_nPosition(position) {
    // Clamping a start past the end keeps position <= size; otherwise Remaining() would wrap to a
    // huge count.
    if (m_nPosition > m_nSize) {
        m_nPosition = m_nSize;
        m_bFailed = true;
    }
}

bool RecordReader::Take(size_t n) {
    if (!Has(n)) {
        m_bFailed = true;
        return false;
    }
    m_nPosition += n;
    return true;
}

uint8_t RecordReader::U8() {
    return Take(1) ? m_pData[m_nPosition - 1] : 0;
}

uint16_t RecordReader::U16() {
    return Take(2) ? readLeU16(m_pData + m_nPosition - 2) : 0;
}

uint32_t RecordReader::U32() {
    return Take(4) ? readLeU32(m_pData + m_nPosition - 4) : 0;
}

float RecordReader::F32() {
    return Take(4) ? readLeF32(m_pData + m_nPosition - 4) : 0.0f;
}

bool RecordReader::Read(void* out, size_t n) {
    if (!Take(n)) {
        return false;
    }
    // An empty reader may hold a null pointer, which memcpy must not get even for 0 bytes.
    if (n > 0) {
        std::memcpy(out, m_pData + m_nPosition - n, n);
    }
    return true;
}

bool RecordReader::Text(char* out, size_t n) {
    if (n == 0) {
        return true;
    }
    if (!Read(out, n)) {
        out[0] = 0;
        return false;
    }
    out[n - 1] = 0;
    return true;
}

bool RecordReader::FullText(char* out, size_t n) {
    if (!Read(out, n)) {
        out[0] = 0;
        return false;
    }
    out[n] = 0;
    return true;
}

bool RecordReader::Need(size_t n, const char* what) {
    if (Has(n)) {
        return true;
    }
    logDebug("%s cut short (%zu of %zu bytes)\n", what, m_bFailed ? size_t{0} : Remaining(), n);
    m_bFailed = true;
    return false;
}

bool RecordReader::Skip(size_t n) {
    return Take(n);
}

bool RecordReader::CheckCount(uint32_t count, size_t recordSize) {
    // Dividing avoids an overflow of count * recordSize: with 100 bytes left and 68-byte records,
    // 100 / 68 = 1, so a count of 2 fails.
    if (m_bFailed || (recordSize != 0 && count > Remaining() / recordSize)) {
        m_bFailed = true;
        return false;
    }
    return true;
}
