#include "automation/system/FreedMemory.h"

#include <malloc.h>

void keepLargeBuffersApart()
{
    // Windows' heap gives large blocks memory of their own already.
}

void returnFreedMemory()
{
    _heapmin();
}
