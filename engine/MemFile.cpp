/*
 * Holds a run of bytes with one cursor over it, filled by mapping a file, reading one whole,
 * attaching a caller's buffer or growing from nothing. Every way of filling it goes through Close
 * first, which releases the old bytes according to who owns them. Binary reads, the tokenizer and
 * the writers all move the same cursor, so they can be mixed on one file. Growing goes through
 * ReplaceBuffer, which swaps the storage, so pointers taken from GetData or GetCursor do not
 * survive it.
 */
#include "engine/MemFile.h"

#include "engine/Log.h"
#include "engine/ReadTrace.h"
#include "platform/sys/MappedFile.h"
#include "platform/sys/SysPath.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <unistd.h>

namespace {

// Vertical tab (11) and form feed (12) are not blanks here, so they stay part of a word.
bool isBlank(uint8_t c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

bool isLineBreak(uint8_t c) {
    return c == 10 || c == 13;
}

// Lowest byte first: 0x0102 in 2 bytes is stored as 02 01. At most 4 bytes, since a shift by 32 is
// undefined.
void storeLittleEndian(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t loadLittleEndian(const uint8_t* in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

} // namespace

CMemFile::~CMemFile() {
    Close();
}

// A file or buffer still held is closed first, so that opening again never leaks it.
bool CMemFile::Map(const char* path, bool writable) {
    Close();
    auto* mapping = new MappedFile;
    bool opened = writable ? mapping->openReadWrite(path) : mapping->openRead(path);
    // Sizes and positions are ints, so a larger file cannot be held. m_hMapping is not set yet, so
    // Close would not free the mapping; it is deleted here.
    if (!opened || mapping->size() > static_cast<size_t>(INT_MAX)) {
        delete mapping;
        Close();
        return false;
    }
    m_hMapping = mapping;
    m_pData = mapping->data();
    m_pCursor = m_pData;
    m_nSize = static_cast<int>(mapping->size());
    traceRead(path, "");
    return true;
}

bool CMemFile::OpenRead(const char* path) {
    return Map(path, false);
}

bool CMemFile::OpenReadWrite(const char* path) {
    return Map(path, true);
}

// A null buffer or a negative size gives an empty memory file. The buffer must not be one already
// owned here, because Close frees that before it is stored.
void CMemFile::Attach(uint8_t* buffer, int size, bool owns) {
    Close();
    m_pData = buffer;
    m_pCursor = buffer;
    m_nSize = buffer && size > 0 ? size : 0;
    m_bOwnsBuffer = owns ? 1 : 0;
}

bool CMemFile::Reset() {
    Close();
    // An owned but null buffer is the empty state from which Reserve and Append allocate.
    m_bOwnsBuffer = 1;
    return true;
}

void CMemFile::Close() {
    if (m_nRefusedNumbers > 1) {
        logDebug("CMemFile: %d more numbers outside the range of their type were read as 0\n",
                 m_nRefusedNumbers - 1);
    }
    m_nRefusedNumbers = 0;
    // For a mapped file m_pData points into the view, so it must never reach delete[].
    if (m_hMapping) {
        delete m_hMapping; // unmaps the view and closes the file
    } else if (m_bOwnsBuffer && m_pData) {
        delete[] m_pData;
    }
    m_hMapping = nullptr;
    m_pData = nullptr;
    m_pCursor = nullptr;
    m_nSize = 0;
    m_bOwnsBuffer = 0;
}

bool CMemFile::LoadFile(const char* path) {
    Reset();
    FILE* file = sysFopen(path, "rb");
    if (!file) {
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    // Size is -1 when either the seek or ftell failed, so this one test covers both.
    ok = size >= 0 && size <= INT_MAX && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok && size > 0) {
        // After Reset, Reserve allocates exactly size bytes and leaves the cursor at 0, so the
        // next read starts at the first byte.
        ok = Reserve(static_cast<int>(size)) &&
             std::fread(m_pData, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    }
    std::fclose(file);
    if (!ok) {
        Reset();
    }
    return ok;
}

int CMemFile::Read(void* destination, int n) {
    if (n <= 0 || !m_pData) {
        return 0;
    }
    // A short read is allowed: asking for 16 bytes with 10 left copies and returns 10, while
    // ReadField refuses.
    int count = n < GetRemaining() ? n : GetRemaining();
    std::memcpy(destination, m_pCursor, static_cast<size_t>(count));
    m_pCursor += count;
    return count;
}

int CMemFile::Seek(int offset, int origin) {
    // Wider than int, so that adding to the position or negating INT_MIN cannot overflow.
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(GetPosition()) + offset;
        break;
    case 2:
        // The smallest offset accepted from the end is 1 - size: in 100 bytes, -99 goes to
        // position 1 and -100 is refused.
        if (offset > 0 || -static_cast<long long>(offset) >= m_nSize) {
            return -1;
        }
        target = static_cast<long long>(m_nSize) + offset;
        break;
    default:
        return -1;
    }
    // A target equal to the size is valid: it is the end position, with nothing remaining.
    if (target < 0 || target > m_nSize) {
        return -1;
    }
    m_pCursor = m_pData + target;
    return static_cast<int>(target);
}

int CMemFile::Skip(int n) {
    return Seek(n, 1);
}

bool CMemFile::ReadField(void* value, int n) {
    if (GetRemaining() < n) {
        return false;
    }
    std::memcpy(value, m_pCursor, static_cast<size_t>(n));
    m_pCursor += n;
    return true;
}

bool CMemFile::ReadUInt8(uint8_t& value) {
    return ReadField(&value, 1);
}

bool CMemFile::ReadUInt16(uint16_t& value) {
    // Assembled from single bytes, so neither the host's byte order nor the cursor's alignment
    // matters. On failure the caller's value stays untouched.
    uint8_t bytes[2];
    if (!ReadField(bytes, 2)) {
        return false;
    }
    value = static_cast<uint16_t>(loadLittleEndian(bytes, 2));
    return true;
}

bool CMemFile::ReadUInt32(uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadField(bytes, 4)) {
        return false;
    }
    value = loadLittleEndian(bytes, 4);
    return true;
}

bool CMemFile::ReadInt32(int32_t& value) {
    uint32_t bits;
    if (!ReadUInt32(bits)) {
        return false;
    }
    value = static_cast<int32_t>(bits);
    return true;
}

bool CMemFile::ReadFloat32(float& value) {
    uint32_t bits;
    if (!ReadUInt32(bits)) {
        return false;
    }
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

namespace {

// Stores the bytes [start, end) cut to capacity - 1 and a terminating zero; returns the length stored.
int storeRun(const uint8_t* start, const uint8_t* end, char* buffer, int capacity) {
    // The callers have already moved the cursor, so a null buffer skips a word or line and yields
    // 0.
    if (!buffer || capacity <= 0) {
        return 0;
    }
    int length = static_cast<int>(end - start);
    if (length > capacity - 1) {
        length = capacity - 1;
    }
    if (length > 0) {
        std::memcpy(buffer, start, static_cast<size_t>(length));
    }
    buffer[length] = 0;
    return length;
}

} // namespace

void CMemFile::SkipBlanks() {
    uint8_t* end = m_pData + m_nSize;
    while (m_pCursor < end && isBlank(*m_pCursor)) {
        ++m_pCursor;
    }
}

// The cursor passes the whole word even when the buffer cuts it, so the rest never turns up as the
// next word. It stops on the blank behind the word, which lets ReadLine fetch the remainder of the
// same line.
int CMemFile::ReadWord(char* buffer, int capacity) {
    SkipBlanks();
    uint8_t* start = m_pCursor;
    uint8_t* end = m_pData + m_nSize;
    while (m_pCursor < end && !isBlank(*m_pCursor)) {
        ++m_pCursor;
    }
    return storeRun(start, m_pCursor, buffer, capacity);
}

bool CMemFile::NumberWord(char (&word)[256]) {
    return ReadWord(word, sizeof(word)) > 0;
}

void CMemFile::RefuseNumber(const char* word) {
    if (m_nRefusedNumbers++ == 0) {
        logDebug("CMemFile: the number %.40s lies outside the range of its type: read as 0\n", word);
    }
}

namespace {

// The word's leading integer in base 10 or 16 within [lowest, highest]; 0 when the word does not begin
// with a number. False for a number outside the range.
bool leadingInteger(const char* word, int base, long long lowest, long long highest, long long* value) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long parsed = std::strtoll(word, &end, base);
    if (end == word) {
        *value = 0;
        return true;
    }
    if (errno == ERANGE || parsed < lowest || parsed > highest) {
        return false;
    }
    *value = parsed;
    return true;
}

// The word's leading floating-point number; 0 when the word does not begin with one. False when it
// overflows the type or is not finite ("nan", "inf" and "infinity" in any case form one for strtod).
template <typename Real> bool leadingReal(const char* word, Real* value) {
    char* end = nullptr;
    Real parsed;
    // Parsing in the target type makes the overflow test fit it: "1e39" is infinite as a float and
    // refused, but fits a double.
    if constexpr (std::is_same_v<Real, float>) {
        parsed = std::strtof(word, &end);
    } else {
        parsed = std::strtod(word, &end);
    }
    if (end == word) {
        *value = 0;
        return true;
    }
    if (!std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace

// A result of 0 can mean a real 0, no word, no number or a refusal; only refusals show up in
// GetRefusedNumbers.
int CMemFile::ReadInt() {
    char word[256];
    long long value = 0;
    if (!NumberWord(word)) {
        return 0;
    }
    if (!leadingInteger(word, 10, INT_MIN, INT_MAX, &value)) {
        RefuseNumber(word);
        return 0;
    }
    return static_cast<int>(value);
}

unsigned int CMemFile::ReadUInt() {
    char word[256];
    long long value = 0;
    if (!NumberWord(word)) {
        return 0;
    }
    // The range joins int32 and uint32: "-1" wraps to 4294967295 in the cast below, while
    // "4294967296" is refused.
    if (!leadingInteger(word, 10, INT_MIN, UINT_MAX, &value)) {
        RefuseNumber(word);
        return 0;
    }
    return static_cast<unsigned int>(value);
}

unsigned int CMemFile::ReadHex() {
    char word[256];
    long long value = 0;
    if (!NumberWord(word)) {
        return 0;
    }
    if (!leadingInteger(word, 16, INT_MIN, UINT_MAX, &value)) {
        RefuseNumber(word);
        return 0;
    }
    return static_cast<unsigned int>(value);
}

float CMemFile::ReadFloat() {
    char word[256];
    float value = 0.0f;
    if (!NumberWord(word)) {
        return 0.0f;
    }
    if (!leadingReal(word, &value)) {
        RefuseNumber(word);
        return 0.0f;
    }
    return value;
}

double CMemFile::ReadDouble() {
    char word[256];
    double value = 0.0;
    if (!NumberWord(word)) {
        return 0.0;
    }
    if (!leadingReal(word, &value)) {
        RefuseNumber(word);
        return 0.0;
    }
    return value;
}

// Passes line breaks only, not text: at the end of a line it moves to the next line that has any
// bytes, and in the middle of one it does nothing.
void CMemFile::SkipLine() {
    uint8_t* end = m_pData + m_nSize;
    while (m_pCursor < end && isLineBreak(*m_pCursor)) {
        ++m_pCursor;
    }
}

int CMemFile::ReadLine(char* buffer, int capacity) {
    // Empty lines are therefore never returned, and a CR LF pair counts as one break.
    SkipLine();
    uint8_t* start = m_pCursor;
    uint8_t* end = m_pData + m_nSize;
    while (m_pCursor < end && !isLineBreak(*m_pCursor)) {
        ++m_pCursor;
    }
    return storeRun(start, m_pCursor, buffer, capacity);
}

int CMemFile::Write(const void* source, int n) {
    if (!m_pData) {
        return -1;
    }
    if (n <= 0) {
        return 0;
    }
    // Stores what fits and never grows the buffer; the Put methods store everything or nothing.
    int count = n < GetRemaining() ? n : GetRemaining();
    std::memcpy(m_pCursor, source, static_cast<size_t>(count));
    m_pCursor += count;
    return count;
}

int CMemFile::PutBytes(const void* source, int n) {
    if (!m_pData) {
        return -1;
    }
    // Returns 0 with the cursor unmoved, so a field is never half written.
    if (GetRemaining() < n) {
        return 0;
    }
    std::memcpy(m_pCursor, source, static_cast<size_t>(n));
    m_pCursor += n;
    return n;
}

int CMemFile::PutChar(char value) {
    return PutBytes(&value, 1);
}

int CMemFile::PutInt16(int16_t value) {
    uint8_t bytes[2];
    storeLittleEndian(bytes, static_cast<uint16_t>(value), 2);
    return PutBytes(bytes, 2);
}

int CMemFile::PutInt32(int32_t value) {
    return PutUInt32(static_cast<uint32_t>(value));
}

int CMemFile::PutUInt32(uint32_t value) {
    uint8_t bytes[4];
    storeLittleEndian(bytes, value, 4);
    return PutBytes(bytes, 4);
}

int CMemFile::PutInt32Pair(int32_t first, int32_t second) {
    // Both values go out in one PutBytes call, so either both are stored or neither.
    uint8_t bytes[8];
    storeLittleEndian(bytes, static_cast<uint32_t>(first), 4);
    storeLittleEndian(bytes + 4, static_cast<uint32_t>(second), 4);
    return PutBytes(bytes, 8);
}

int CMemFile::PutString(const char* text) {
    // The terminating zero is stored and counted: "abc" returns 4.
    size_t length = std::strlen(text) + 1;
    if (length > static_cast<size_t>(INT_MAX)) {
        return 0;
    }
    return PutBytes(text, static_cast<int>(length));
}

// Moves the data into a new owned buffer of newSize bytes, keeping the cursor's position. The old
// buffer is freed only when this memory file owns it; a mapped view is never replaced.
bool CMemFile::ReplaceBuffer(int newSize) {
    if (m_hMapping) {
        return false;
    }
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(newSize)];
    if (!buffer) {
        return false;
    }
    // Must be taken before m_pData changes, since the position is the distance from it. Size is
    // left to the callers, which add to it only after success.
    int position = GetPosition();
    if (m_nSize > 0) {
        std::memcpy(buffer, m_pData, static_cast<size_t>(m_nSize));
    }
    if (m_bOwnsBuffer) {
        delete[] m_pData;
    }
    m_pData = buffer;
    m_pCursor = buffer + position;
    m_bOwnsBuffer = 1;
    return true;
}

// Adds n bytes to the size, not spare capacity: 100 bytes and Reserve(50) give a size of 150. The
// new bytes are uninitialized and the cursor keeps its position.
bool CMemFile::Reserve(int n) {
    if (n == 0) {
        return true;
    }
    if (n < 0 || n > INT_MAX - m_nSize || !ReplaceBuffer(m_nSize + n)) {
        return false;
    }
    m_nSize += n;
    return true;
}

int CMemFile::Append(const void* source, int n) {
    if (n <= 0) {
        return 0;
    }
    if (GetRemaining() < n) {
        // Writing starts at the cursor, not at the end, and growth adds the full n. With size and
        // cursor both at 10, appending 4 bytes leaves both at 14. The source must not lie in this
        // buffer, which is freed before the copy.
        if (n > INT_MAX - m_nSize || !ReplaceBuffer(m_nSize + n)) {
            return 0;
        }
        m_nSize += n;
    }
    std::memcpy(m_pCursor, source, static_cast<size_t>(n));
    m_pCursor += n;
    return n;
}

int CMemFile::AppendFormat(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length < 0) {
        return 0;
    }
    // vsnprintf returns the length the full text needs, so longer text is cut to the 1023
    // characters stored. The terminating zero is not appended.
    if (length > static_cast<int>(sizeof(text)) - 1) {
        length = sizeof(text) - 1;
    }
    return Append(text, length);
}

bool CMemFile::SaveToFile(const char* path) const {
    FILE* file = sysFopen(path, "wb");
    if (!file) {
        return false;
    }
    bool ok = WriteToHandle(file);
    // fclose stands first so that the file is closed even after a failed write; it can also report
    // a late write error.
    return std::fclose(file) == 0 && ok;
}

bool CMemFile::WriteToHandle(FILE* file) const {
    if (!file) {
        return false;
    }
    size_t size = static_cast<size_t>(m_nSize);
    bool written = size == 0 || std::fwrite(m_pData, 1, size, file) == size;
    return std::fflush(file) == 0 && written;
}

bool truncateFile(const char* path, int length) {
    FILE* file = sysFopen(path, "wb");
    if (!file) {
        return false;
    }
    // Opening with "wb" has already emptied the file, so ftruncate extends it from 0 and the new
    // bytes read as zero.
    bool ok = length >= 0 && ftruncate(fileno(file), length) == 0;
    if (std::fclose(file) != 0) {
        ok = false;
    }
    if (!ok) {
        sysDeleteFile(path);
    }
    return ok;
}
