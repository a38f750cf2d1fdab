/*
 * Gives the file tests their disk access: scratch directories, whole-file byte reads and writes,
 * and a way to run a check without root's rights.
 */
#include "tests/engine/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

std::string makeScratchRoot(const std::string& name) {
    static int serial = 0;
    // The process id keeps test processes apart and the serial keeps calls within one process
    // apart.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("vr_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root.string();
}

ScratchDir::ScratchDir(const std::string& name) : m_root(makeScratchRoot(name)) {}

ScratchDir::~ScratchDir() {
    std::filesystem::remove_all(m_root);
}

std::string ScratchDir::path(const std::string& name) const {
    return (std::filesystem::path(m_root) / name).string();
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int runUnprivileged(const std::function<int()>& check) {
    pid_t child = fork();
    if (child < 0) {
        return 100;
    }
    if (child == 0) {
        // The group must go first: once the user is 65534, the process may no longer change its
        // group.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(101);
        }
        // _exit skips exit handlers and static destructors, which in this forked copy could remove
        // the parent's scratch directories.
        _exit(check());
    }
    int status = 0;
    // A child killed by a signal gives 102.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return 102;
    }
    return WEXITSTATUS(status);
}
