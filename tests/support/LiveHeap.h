#pragma once
// Bytes the process has allocated and not yet freed, drivers' allocations included. Under
// AddressSanitizer freed blocks wait in quarantine, so the resident size says nothing: this asks
// the allocator itself.
#include <cstddef>

size_t LiveHeapBytes();
