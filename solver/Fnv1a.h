#pragma once
// FNV-1a, the 64-bit form: the tables' file checksum and the search's board hash.

#include <cstddef>
#include <cstdint>

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325u;

// `hash` (kFnvOffset to begin) carried on over `size` bytes.
inline std::uint64_t Fnv1a(std::uint64_t hash, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 0x100000001b3u;
    }
    return hash;
}
