#pragma once

#include <cstddef>
#include <cstdint>

#include "reading/vector_blocks.h"

// The bookkeeping of a pass over lines alike in two files, shared by the
// portable and the AVX2 block tests: it takes each block's masks in order
// and keeps where the last whole line ended and the folded letters of the
// lines before it. Plain integer steps, so that each form inlines it.

namespace equal_lines {

using vector_blocks::PairMasks;
using vector_blocks::PassedLines;

// The pass tests the byte pairs this many at a time.
constexpr std::size_t block_size = 32;

// A line is compared on its first 255 bytes; a folded letter past them
// costs nothing.
constexpr std::size_t compared_line_length = 255;

// The bit helpers, for masks of 32 bits (a block) and of 64 (two blocks).
inline unsigned bit_count(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_popcountll(bits));
#else
  unsigned count = 0;
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
#endif
}
inline unsigned bit_count(std::uint32_t bits) { return bit_count(static_cast<std::uint64_t>(bits)); }

// The index of the lowest set bit; `bits` is not 0.
inline unsigned lowest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  unsigned index = 0;
  for (; (bits & 1) == 0; bits >>= 1) ++index;
  return index;
#endif
}

// The index of the highest set bit; `bits` is not 0.
inline unsigned highest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return 63 - static_cast<unsigned>(__builtin_clzll(bits));
#else
  unsigned index = 0;
  for (; bits > 1; bits >>= 1) ++index;
  return index;
#endif
}

// Bits 0 to n - 1 of a mask, all of them from n = its width up.
template <class Mask>
inline Mask bits_below(std::size_t n) {
  return n >= 8 * sizeof(Mask) ? static_cast<Mask>(~Mask{0}) : static_cast<Mask>((Mask{1} << n) - 1);
}

// The pass from the start of a line, where both files stand. A folded letter
// counts as the line-by-line check counts it, among the first 255 bytes of
// its line, which begin at the line's first non-blank byte: at or after the
// byte that follows the line end. So a letter fewer than 255 bytes past that
// byte counts; the line of one further on is left to the line-by-line check,
// and the pass ends before it.
class AlikeRun {
 public:
  // Blocks with no stop and no folded letter, whose last line end is the
  // byte before `after_last_end`, counted from the pass's start (0 when they
  // hold none).
  void pass_quiet(std::size_t after_last_end) {
    if (after_last_end == 0) return;
    counted_ += pending_;
    pending_ = 0;
    line_start_ = after_last_end;
  }

  // Alike bytes with no line end, whose `letters` folded letters all lie
  // among the first 255 bytes of the line begun before them.
  void pass_unended(std::size_t letters) { pending_ += letters; }

  // Alike bytes whose last line end is the byte before `line_start`, whose
  // `letters` folded letters all lie among the first 255 bytes of their
  // lines, `after_end` of them after that line end.
  void pass_ended(std::size_t line_start, std::size_t letters, std::size_t after_end) {
    counted_ += pending_ + letters - after_end;
    pending_ = after_end;
    line_start_ = line_start;
  }

  // Any block, at `base` bytes from the start; false when the run ends in it.
  bool pass(std::size_t base, PairMasks masks) { return pass_span(base, masks.stops, masks.folded, masks.line_ends); }

  // Any span of as many bytes as a Mask has bits (one block or two).
  template <class Mask>
  bool pass_span(std::size_t base, Mask stops, Mask folded, Mask line_ends) {
    const bool stopped = stops != 0;
    if (stopped) {
      const Mask before_stop = bits_below<Mask>(lowest_bit(stops));
      folded &= before_stop;
      line_ends &= before_stop;
    }
    // Only the line begun before this span can be long.
    const Mask first_line = line_ends != 0 ? bits_below<Mask>(lowest_bit(line_ends)) : static_cast<Mask>(~Mask{0});
    if ((folded & first_line & ~counted_bytes<Mask>(base)) != 0) return false;
    if (line_ends == 0) {
      pending_ += bit_count(folded);
      return !stopped;
    }
    const std::size_t after_last_end = highest_bit(line_ends) + 1;
    const Mask whole_lines = bits_below<Mask>(after_last_end);
    counted_ += pending_ + bit_count(static_cast<Mask>(folded & whole_lines));
    pending_ = bit_count(static_cast<Mask>(folded & ~whole_lines));
    line_start_ = base + after_last_end;
    return !stopped;
  }

  // The whole lines passed and their folded letters.
  PassedLines passed() const { return {line_start_, counted_}; }

  // Where the line being passed begins: just after the last line end.
  std::size_t line_start() const { return line_start_; }

 private:
  // The bytes of the span at `base` fewer than 255 past the line's start.
  template <class Mask>
  Mask counted_bytes(std::size_t base) const {
    const std::size_t limit = line_start_ + compared_line_length;
    return limit <= base ? Mask{0} : bits_below<Mask>(limit - base);
  }

  std::size_t line_start_ = 0;
  std::size_t counted_ = 0;
  std::size_t pending_ = 0;
};

}  // namespace equal_lines
