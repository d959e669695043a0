#pragma once

#include <cstddef>

// The places 0 to 255 as bytes, for the portable block tests that find or
// mask a place: read from a table, a place is a byte loaded like the block's
// own, where a loop index would be widened by the compiler to a 64-bit vector
// lane and narrowed again, step by step.

struct BytePlaces {
  unsigned char at[256];
  constexpr BytePlaces() : at() {
    for (std::size_t i = 0; i < 256; ++i) at[i] = static_cast<unsigned char>(i);
  }
};

constexpr BytePlaces byte_places{};
