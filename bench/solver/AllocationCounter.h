#pragma once
// Counts every allocation of the process through the global operator new.

#include <cstdint>

std::uint64_t AllocationCount();
