#pragma once

// How the program takes memory, so that what a list's reading frees can go back to the system:
// large buffers (a workbook's unpacked parts, a list's own arrays) get memory of their own, which
// the allocator's default would keep after the first large free, and all threads share one heap.
// Call once, early, before any thread starts.
void keepLargeBuffersApart();

// Gives the memory the program freed back to the system: after reading a large list, the
// reader's own buffers (freed on other threads too) would otherwise stay with the process.
void returnFreedMemory();
