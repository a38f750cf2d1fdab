#pragma once
// Scratch directory and byte helpers for the file tests. The file-system work is in TestFiles.cpp
// (library test_files), so that the tests that include this do not parse the file-system headers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Makes a fresh, empty directory under the system's temporary directory, named after `name`, the
// process and a serial number, and returns its path.
std::string makeScratchRoot(const std::string& name);

// A fresh directory under the system's temporary directory, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    std::string path(const std::string& name) const;
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};

inline std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; none when it cannot be read.
std::vector<uint8_t> readBytes(const std::string& path);

inline void putLE32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline uint32_t readLE32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline void setLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Runs check in a child process that cannot override file permissions (as root it switches to the
// unprivileged user 65534) and returns the child's exit code: the check's result, or 100 and up when
// the child could not be set up.
int runUnprivileged(const std::function<int()>& check);
