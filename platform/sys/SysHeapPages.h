#pragma once
// The heap's page size. Start-up touches tens of megabytes of fresh memory (the GL driver, textures,
// the game's tables), and on a virtual machine each 4 KB page fault costs more than the work done in
// the page; the C library's heap takes transparent huge pages instead when the process starts with
// the tunable "glibc.malloc.hugetlb=1", which can only be set before the process starts.

#include <string>

// Starts the program again in this process (same arguments, environment and open files) with that
// tunable added. Returns, doing nothing, when the environment already names the tunable, when
// sysHugePageHeapPossible() is false or when the restart fails.
void sysRestartWithHugePageHeap(char** argv);

// True when the system grants transparent huge pages only to memory that asks for them (the
// "madvise" setting) and the C library owns the heap. With the setting "always" the heap has them
// without asking, with "never" not at all, and in sanitizer builds another allocator owns the heap:
// then the restart would gain nothing. Also false for a start with raised rights (set-user-id), where
// the C library would drop the tunable again.
bool sysHugePageHeapPossible();

// The environment value that adds the tunable to what "GLIBC_TUNABLES" holds (null when unset);
// empty when it already names the heap's page tunable, so the caller leaves the process as it is.
std::string hugePageTunables(const char* current);
