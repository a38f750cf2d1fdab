#pragma once
// RecordReader: the bounded cursor over a server message (or one record of it) that every reader of
// server bytes in the game model and the network takes. Reads are little-endian. The first read that
// would pass the end fails the reader for good: that read and every later one give 0, copy nothing
// and leave the position where the failure happened, so a reader can check Failed() once at the end
// of its record. A record reader checks its counts against Remaining() before it changes anything.

#include <cstddef>
#include <cstdint>

class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size, size_t position = 0);

    size_t Position() const { return m_nPosition; }
    size_t Size() const { return m_nSize; }
    size_t Remaining() const { return m_nSize - m_nPosition; }
    bool Failed() const { return m_bFailed; }
    // True when n more bytes can be read.
    bool Has(size_t n) const { return !m_bFailed && n <= Remaining(); }
    // The bytes at the position (valid while the message lives); null after a failure.
    const uint8_t* Cursor() const { return m_bFailed ? nullptr : m_pData + m_nPosition; }

    uint8_t U8();
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();

    // Copies n bytes; false (nothing copied, reader failed) when fewer remain.
    bool Read(void* out, size_t n);
    // A fixed text field of n bytes (n >= 1) into out[n]; the last byte is forced to 0, so the text is
    // always terminated. On failure out becomes the empty text.
    bool Text(char* out, size_t n);
    // A fixed text field of n bytes kept whole into out[n + 1]: the n bytes and a terminator after
    // them, so a field that its text fills keeps all n characters. On failure out becomes the empty text.
    bool FullText(char* out, size_t n);
    bool Skip(size_t n);
    // True when n more bytes can be read; else the reader fails and "<what> cut short (<remaining> of
    // <n> bytes)" goes to the debug log. A reader checks its whole record with it before it reads.
    bool Need(size_t n, const char* what);
    // Fails the reader unless count records of recordSize bytes remain; a reader calls it before it
    // allocates or changes anything for the records.
    bool CheckCount(uint32_t count, size_t recordSize);
    void Fail() { m_bFailed = true; }

private:
    bool Take(size_t n);

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPosition;
    bool m_bFailed = false;
};
