#pragma once

// Gives the memory the heap holds free back to the operating system, after
// a large view or a whole engine went (the mail workspace, a pop-out
// window): glibc keeps freed memory in its arenas for later allocations, so
// without this the process's resident memory stays as it was at its peak.
// Elsewhere nothing is done: the Windows heap returns large free blocks on
// its own.

namespace mervanta {

void giveBackFreeMemory();

} // namespace mervanta
