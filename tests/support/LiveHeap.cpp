#include "support/LiveHeap.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' allocator statistics; g++ ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

size_t LiveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>

size_t LiveHeapBytes() { return mallinfo2().uordblks; }
#endif
