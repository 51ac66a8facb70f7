#pragma once

namespace cloud {

// Runs this program again, once, with the C library told to back its heap with transparent huge
// pages, when it can and was not told already; returns only when it did not (no such C library
// or kernel support, or the new start failed). For a process that loads a whole store: call it
// first in main, before anything else has run.
void restartWithHugePageHeap(char **argv);

}  // namespace cloud
