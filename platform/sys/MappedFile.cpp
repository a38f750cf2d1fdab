/*
 * Maps a regular file whole and owns both its descriptor and its view until close. Read-only and
 * read/write opening share one private open, which first closes what the object held, so an object
 * can be reused.
 */
#include "platform/sys/MappedFile.h"

#include "platform/sys/SysPath.h"

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::~MappedFile() {
    close();
}

bool MappedFile::openRead(const char* path) {
    return open(path, false);
}

bool MappedFile::openReadWrite(const char* path) {
    return open(path, true);
}

bool MappedFile::open(const char* path, bool writable) {
    close();
    std::string native = sysResolvePath(path);
    m_fd = ::open(native.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    struct stat info {};
    // mmap rejects a length of zero, so an empty file is turned away here, as are directories and
    // devices.
    if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close();
        return false;
    }
    int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    void* view = mmap(nullptr, static_cast<size_t>(info.st_size), protection, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED) {
        close();
        return false;
    }
    posix_madvise(view, static_cast<size_t>(info.st_size), POSIX_MADV_RANDOM);
    m_data = static_cast<uint8_t*>(view);
    m_size = static_cast<size_t>(info.st_size);
    return true;
}

// Also cleans up a half-finished open: m_data is still null then, so just the descriptor is
// closed.
void MappedFile::close() {
    if (m_data) {
        munmap(m_data, m_size);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
}
