/*
 * Replaces the global operator new and delete so that left-over copies of secret texts can be
 * found in heap memory. Each form of new goes through allocate, which puts a header in front of
 * the block and links it into a list; each form of delete goes through release, which unlinks it
 * again. A HeapWatch copies its secrets into static arrays and marks its thread. From then on
 * release counts the blocks this thread frees with a secret still inside, and liveCopies walks the
 * list on demand.
 */
#include "tests/support/HeapWatch.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// In front of each block: its size and its neighbours in the list of live blocks; a multiple of the
// largest alignment, so that the block after it keeps that alignment.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    size_t size;
    BlockHeader* previous;
    BlockHeader* next;
};

constexpr int kMaxSecrets = 4;
constexpr size_t kSecretSize = 64;

// Static storage, because a copy in a heap block would be counted by liveCopies itself.
char g_Secrets[kMaxSecrets][kSecretSize];
size_t g_SecretLengths[kMaxSecrets];
int g_SecretCount = 0;

thread_local bool t_Watched = false;
std::atomic<int> g_FreedCopies{0};
std::mutex g_LiveMutex;
BlockHeader* g_pLive = nullptr;

void* bytesOf(BlockHeader* header) {
    return reinterpret_cast<char*>(header) + sizeof(BlockHeader);
}

// Searches the bytes in place through string views. It must not allocate: liveCopies calls it with
// g_LiveMutex held, and an allocation would take that mutex again.
bool holdsSecret(const void* bytes, size_t size) {
    const std::string_view block(static_cast<const char*>(bytes), size);
    for (int i = 0; i < g_SecretCount; ++i) {
        if (block.find(std::string_view(g_Secrets[i], g_SecretLengths[i])) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void* allocate(size_t size) {
    // malloc, since operator new would lead back into this function.
    auto* header = static_cast<BlockHeader*>(std::malloc(size + sizeof(BlockHeader)));
    if (!header) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_LiveMutex);
    *header = {size, nullptr, g_pLive};
    if (g_pLive) {
        g_pLive->previous = header;
    }
    g_pLive = header;
    return bytesOf(header);
}

void release(void* object) noexcept {
    if (!object) {
        return;
    }
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(object) - sizeof(BlockHeader));
    // Searched while the block is still whole. What counts is the thread that frees the block, not
    // the one that allocated it.
    if (t_Watched && holdsSecret(object, header->size)) {
        ++g_FreedCopies;
    }
    {
        // Unlinked before the free, so that liveCopies, under the same lock, never meets a freed
        // header.
        std::lock_guard<std::mutex> lock(g_LiveMutex);
        (header->previous ? header->previous->next : g_pLive) = header->next;
        if (header->next) {
            header->next->previous = header->previous;
        }
    }
    std::free(header);
}

void* allocateOrThrow(size_t size) {
    void* object = allocate(size);
    if (!object) {
        throw std::bad_alloc();
    }
    return object;
}

} // namespace

HeapWatch::HeapWatch(const std::vector<std::string_view>& secrets) {
    g_SecretCount = 0;
    for (std::string_view secret : secrets) {
        if (g_SecretCount == kMaxSecrets || secret.size() >= kSecretSize) {
            std::abort();
        }
        std::memcpy(g_Secrets[g_SecretCount], secret.data(), secret.size());
        g_SecretLengths[g_SecretCount++] = secret.size();
    }
    g_FreedCopies = 0;
    // Set last, once the secrets are in place and the count is back at 0.
    t_Watched = true;
}

HeapWatch::~HeapWatch() {
    t_Watched = false;
    g_SecretCount = 0;
}

int HeapWatch::freedCopies() const {
    return g_FreedCopies.load();
}

int HeapWatch::liveCopies() const {
    std::lock_guard<std::mutex> lock(g_LiveMutex);
    int copies = 0;
    for (BlockHeader* header = g_pLive; header; header = header->next) {
        copies += holdsSecret(bytesOf(header), header->size) ? 1 : 0;
    }
    return copies;
}

void* operator new(size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](size_t size) {
    return allocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* object) noexcept {
    release(object);
}
void operator delete[](void* object) noexcept {
    release(object);
}
void operator delete(void* object, size_t) noexcept {
    release(object);
}
void operator delete[](void* object, size_t) noexcept {
    release(object);
}
void operator delete(void* object, const std::nothrow_t&) noexcept {
    release(object);
}
void operator delete[](void* object, const std::nothrow_t&) noexcept {
    release(object);
}
