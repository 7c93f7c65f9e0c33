#include "automation/system/FreedMemory.h"

#include <cstdlib> // names the C library: __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepLargeBuffersApart()
{
#if defined(__GLIBC__)
    // A fixed threshold: glibc's own moves up to the largest buffer freed, and its trim threshold
    // with it, so that later large buffers come from, and stay in, the heap.
    constexpr int kApart = 512 * 1024;
    mallopt(M_MMAP_THRESHOLD, kApart);
    // One arena for every thread: what a list's reading threads freed can then be given back by
    // returnFreedMemory, which cannot shrink another thread's arena.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Every arena's free pages, the other threads' arenas included.
    malloc_trim(0);
#endif
}
