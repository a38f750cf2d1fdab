#pragma once
// A whole file mapped into memory, read-only or read/write (writes through the view reach the file).

#include <cstddef>
#include <cstdint>

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False for a missing, unreadable, empty or (for read/write) read-only file; the object stays closed.
    bool openRead(const char* path);
    bool openReadWrite(const char* path);
    void close();

    bool isOpen() const { return m_data != nullptr; }
    uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    int descriptor() const { return m_fd; }

private:
    bool open(const char* path, bool writable);

    int m_fd = -1;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};
