#pragma once

#include <cstdint>

/// Heap allocations made by this process so far (operator new is replaced in the bench binary).
std::uint64_t AllocationCount();
