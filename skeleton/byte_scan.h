#pragma once

#include <cstdint>
#include <cstring>

// Scans over buffered bytes eight at a time, so that skipping a long run of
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

}  // namespace byte_scan

// The first byte of [p, end) that is not a blank byte (0x00 to 0x20 except
// 0x1A); when `keep_cr`, a CR stops the scan too.
inline const unsigned char* skip_blank_bytes(const unsigned char* p, const unsigned char* end, bool keep_cr) {
  using namespace byte_scan;
  while (end - p >= 8) {
    const uint64_t word = load(p);
    const uint64_t stop = has_above_space(word) | has_byte(word, 0x1A) | (keep_cr ? has_byte(word, 0x0D) : 0);
    if (stop != 0) break;
    p += 8;
  }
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
