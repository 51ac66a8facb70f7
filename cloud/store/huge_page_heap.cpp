#include "cloud/store/huge_page_heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#endif

namespace cloud {

// A loaded store is a few hundred MB of small allocations, each page touched first while the
// documents are read in. On a virtual machine a first-touch fault costs 10-20 us, and the 4 KiB
// pages of 100,000 documents (about 66,000 faults) took longer than reading them. glibc maps its
// heap with huge pages when its tunable says so, and reads tunables only when a process starts:
// hence a new start with the tunable set, before the old one has done anything.
void restartWithHugePageHeap(char **argv) {
#if defined(__linux__) && defined(__GLIBC__)
    static constexpr const char *kTunable = "glibc.malloc.hugetlb=1";
    const char *current = std::getenv("GLIBC_TUNABLES");
    // Set (by us on the first start, or by whoever runs the program): leave it as it is.
    if (current && std::strstr(current, "glibc.malloc.hugetlb")) return;
    std::ifstream policy("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    // "always" gives the heap huge pages without being asked, "never" not even when asked.
    if (!std::getline(policy, modes) || modes.find("[madvise]") == std::string::npos) return;
    const std::string previous = current ? current : "";
    const std::string value = previous.empty() ? std::string(kTunable) : previous + ":" + kTunable;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // The new start failed: go on as this one, with the environment as it was.
    if (current) setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

void keepFreedHeapMemory() {
#if defined(__linux__) && defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // A thread's heap (the backend's, a reader's) was unmapped whole once emptied, so a thread
    // whose answers outgrow its heap touched every page of the next one anew: the backend wrote
    // an 8.5 MB answer in 9 ms or 40 ms by that alone. This padding keeps such heaps.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace cloud
