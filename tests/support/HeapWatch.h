#pragma once
// For test programs that look for left-over copies of a secret (a password, a typed text). A program
// that compiles tests/support/HeapWatch.cpp replaces the global allocator: every block carries its
// size and its place in a list of the live blocks. While a HeapWatch lives, each block the calling
// thread gives back is searched for the secrets before it goes, and every live block can be searched
// on demand. One watch at a time.

#include <string_view>
#include <vector>

class HeapWatch {
public:
    // At most four secrets of at most 63 bytes each (kept outside the watched heap).
    explicit HeapWatch(const std::vector<std::string_view>& secrets);
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    // The blocks the watching thread gave back, since the watch began, that held a secret.
    int freedCopies() const;
    // The live blocks of any thread that hold a secret now.
    int liveCopies() const;
};
