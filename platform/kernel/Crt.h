#pragma once
// The C runtime's classic pseudo-random generator. The board's coin rule depends on
// its range of 0 .. 32767, so the platform's own rand() must not be used in its place.

namespace crt {

inline constexpr int kRandMax = 32767;

// Seeds the calling thread's generator; a thread that never seeds starts from 1.
void srand(unsigned int seed);
// The next value, 0 .. kRandMax: state = state * 214013 + 2531011, value = bits 16..30.
int rand();

} // namespace crt
