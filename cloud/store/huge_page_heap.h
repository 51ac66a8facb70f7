#pragma once

namespace cloud {

// Runs this program again, once, with the C library told to back its heap with transparent huge
// pages, when it can and was not told already; returns only when it did not (no such C library
// or kernel support, or the new start failed). For a process that loads a whole store: call it
// first in main, before anything else has run.
void restartWithHugePageHeap(char **argv);

// Tells the C library to keep what is freed for the next allocations (up to 256 MB at the top of
// the heap, and blocks below 32 MB on the heap rather than mapped on their own) instead of giving
// it back at once; the heaps of threads other than the main one are kept too. A large answer
// (megabytes of JSON and the documents read from it) is freed and made again for the next one,
// and on a busy virtual machine touching pages handed out anew cost several times the work
// itself. Call it early in main.
void keepFreedHeapMemory();

}  // namespace cloud
