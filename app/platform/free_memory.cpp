/*
 * Calls glibc's malloc_trim when __GLIBC__ is defined at this point, and is an empty function
 * otherwise.
 */
#include "app/platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mervanta {

void giveBackFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace mervanta
