#pragma once
// The one input stream of every loader: a mapped file, an attached buffer or a growing write buffer,
// with bounded byte reads, little-endian field reads, a blank-separated tokenizer and a line reader.
// Buffers that a memory file owns are allocated with new[] and freed with delete[].

#include <cstdint>
#include <cstdio>

class MappedFile;

class CMemFile {
public:
    CMemFile() = default;
    ~CMemFile();
    CMemFile(const CMemFile&) = delete;
    CMemFile& operator=(const CMemFile&) = delete;

    // Maps a whole existing file; false (and the memory file empty) for a missing, empty or too large one.
    bool OpenRead(const char* path);
    bool OpenReadWrite(const char* path);
    // Takes over a buffer without copying; when owns is set it is freed with delete[] on closing.
    void Attach(uint8_t* buffer, int size, bool owns);
    bool Reset();
    void Close();
    // Reads a whole file into an owned buffer; an empty file gives true and an empty memory file.
    bool LoadFile(const char* path);

    int Read(void* destination, int n);
    // Origin 0 from the first byte, 1 from the cursor, 2 from the end; -1 leaves the cursor unchanged.
    int Seek(int offset, int origin);
    int Skip(int n);

    // Little-endian fields; false (cursor unchanged) when fewer bytes than the field are left.
    bool ReadUInt8(uint8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadFloat32(float& value);

    // Tokenizer: blanks are tab, line feed, carriage return and space.
    void SkipBlanks();
    int ReadWord(char* buffer, int capacity = 256);
    // Numbers: the longest leading part of the next word that forms one ("12abc" reads 12); 0 when no
    // word is left or it does not begin with a number. A number outside its type's range is refused: it
    // reads as 0 and counts in GetRefusedNumbers, and the first refusal of a memory file is logged (at
    // closing, one more line counts the further ones). ReadUInt and ReadHex take a negative int32 as its
    // two's complement ("-3" is 0xFFFFFFFD), as they always did; ReadFloat and ReadDouble refuse what
    // overflows and what is not finite ("nan", "inf"), so that no reader of a data file sees a NaN.
    int ReadInt();
    unsigned int ReadUInt();
    unsigned int ReadHex();
    float ReadFloat();
    double ReadDouble();
    // The numbers refused since the memory file was filled.
    int GetRefusedNumbers() const { return m_nRefusedNumbers; }
    void SkipLine();
    int ReadLine(char* buffer, int capacity = 256);

    // Writing at the cursor inside the buffer; -1 when there is no buffer.
    int Write(const void* source, int n);
    int PutChar(char value);
    int PutInt16(int16_t value);
    int PutInt32(int32_t value);
    int PutUInt32(uint32_t value);
    int PutInt32Pair(int32_t first, int32_t second);
    int PutString(const char* text);

    // Growing: the buffer is replaced by a larger owned one (never on a mapped file).
    bool Reserve(int n);
    int Append(const void* source, int n);
    int AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool SaveToFile(const char* path) const;
    bool WriteToHandle(FILE* file) const;

    uint8_t* GetData() const { return m_pData; }
    uint8_t* GetCursor() const { return m_pCursor; }
    int GetSize() const { return m_nSize; }
    int GetPosition() const { return static_cast<int>(m_pCursor - m_pData); }
    int GetRemaining() const { return m_nSize - GetPosition(); }
    bool IsMapped() const { return m_hMapping != nullptr; }
    bool OwnsBuffer() const { return m_bOwnsBuffer != 0; }

private:
    bool Map(const char* path, bool writable);
    bool ReadField(void* value, int n);
    int PutBytes(const void* source, int n);
    bool ReplaceBuffer(int newSize);
    // Reads the next word into word[256]; false when no word is left.
    bool NumberWord(char (&word)[256]);
    // A refused number: counted, the first one logged.
    void RefuseNumber(const char* word);

    MappedFile* m_hMapping = nullptr; // the open file and its whole view, for a mapped memory file
    uint8_t* m_pData = nullptr;
    uint8_t* m_pCursor = nullptr;
    int m_nSize = 0;
    int m_bOwnsBuffer = 0;
    int m_nRefusedNumbers = 0;
};

// Creates or truncates a file and sets its length; on failure the file is deleted.
bool truncateFile(const char* path, int length);
