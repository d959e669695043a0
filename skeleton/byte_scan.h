#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Scans over buffered bytes a block at a time, so that skipping a long run of
// blanks or a long line costs little more than reading it.

namespace byte_scan {

inline constexpr uint64_t ones = 0x0101010101010101ull;
inline constexpr uint64_t highs = 0x8080808080808080ull;

inline uint64_t load(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Nonzero when some byte of the word is 0.
inline uint64_t has_zero(uint64_t word) { return (word - ones) & ~word & highs; }

// Nonzero when some byte of the word equals `byte`.
inline uint64_t has_byte(uint64_t word, unsigned char byte) { return has_zero(word ^ (ones * byte)); }

// Nonzero when some byte of the word is above 0x20.
inline uint64_t has_above_space(uint64_t word) { return ((word + ones * (127 - 0x20)) | word) & highs; }

// The block of a blank scan: at this size the compiler's vector code for
// block_has_stop ran fastest (bench/run.sh).
inline constexpr std::size_t block_size = 256;

// True when a byte of the block stops a blank scan. A plain loop over a fixed
// block, so that the compiler can do it with vector compares.
template <bool keep_cr>
inline bool block_has_stop(const unsigned char* p) {
  // The end mark (and CR) count as 0xFF, so one maximum tells all.
  unsigned char largest = 0;
  for (std::size_t i = 0; i < block_size; ++i) {
    const unsigned char c = p[i];
    const unsigned char special = (c == 0x1A || (keep_cr && c == 0x0D)) ? 0xFF : 0;
    const unsigned char weight = c | special;
    largest = weight > largest ? weight : largest;
  }
  return largest > 0x20;
}

template <bool keep_cr>
inline const unsigned char* skip_blank_blocks(const unsigned char* p, const unsigned char* end) {
  while (static_cast<std::size_t>(end - p) >= block_size && !block_has_stop<keep_cr>(p)) p += block_size;
  while (end - p >= 8) {
    const uint64_t word = load(p);
    const uint64_t stop = has_above_space(word) | has_byte(word, 0x1A) | (keep_cr ? has_byte(word, 0x0D) : 0);
    if (stop != 0) break;
    p += 8;
  }
  return p;
}

}  // namespace byte_scan

// The first byte of [p, end) that is not a blank byte (0x00 to 0x20 except
// 0x1A); when `keep_cr`, a CR stops the scan too.
inline const unsigned char* skip_blank_bytes(const unsigned char* p, const unsigned char* end, bool keep_cr) {
  p = keep_cr ? byte_scan::skip_blank_blocks<true>(p, end) : byte_scan::skip_blank_blocks<false>(p, end);
  for (; p < end; ++p) {
    const unsigned char c = *p;
    if (c > 0x20 || c == 0x1A || (keep_cr && c == 0x0D)) break;
  }
  return p;
}

// The first CR or 0x1A of [p, end), or `end`.
inline const unsigned char* find_line_stop(const unsigned char* p, const unsigned char* end) {
  const auto length = static_cast<std::size_t>(end - p);
  const void* cr = std::memchr(p, 0x0D, length);
  const unsigned char* limit = cr == nullptr ? end : static_cast<const unsigned char*>(cr);
  const void* mark = std::memchr(p, 0x1A, static_cast<std::size_t>(limit - p));
  return mark == nullptr ? limit : static_cast<const unsigned char*>(mark);
}
