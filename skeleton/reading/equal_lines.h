#pragma once

#include <cstddef>
#include <cstdint>

#include "reading/alike_run.h"
#include "reading/byte_class.h"
#include "reading/byte_places.h"
#include "reading/vector_blocks.h"
#include "status/io_status.h"
#include "reading/reading.h"
#include "text/text_file.h"

// Passing a run of lines that two files hold alike, for a check that reads
// both line by line (skip blanks, read the line, skip its line end) and
// compares them, with the output's folded letters lowered and counted.

namespace equal_lines {

using vector_blocks::FoldedLetters;
using vector_blocks::LetterCount;

constexpr unsigned char case_bit = 0x20;

// The portable pass tests four blocks at a time first, with one vector step
// for the four, and a block alone only where the four are not passed whole.
constexpr std::size_t group_size = 4 * block_size;

inline bool is_folded(unsigned char c, FoldedLetters letters) { return c == letters.first || c == letters.second; }

// The output's byte as the check compares it: a folded letter in lower case.
inline unsigned char lowered(unsigned char c, FoldedLetters letters) {
  return static_cast<unsigned char>(c | (is_folded(c, letters) ? case_bit : 0));
}

// The block tests' forms of is_folded and is_line_end: 1 or 0, from bitwise
// steps with no branch, which every compiler vectorizes; a test that may
// stop early (||) is left as scalar code by some.
inline unsigned char folded_bit(unsigned char c, FoldedLetters letters) {
  return static_cast<unsigned char>((c == letters.first) | (c == letters.second));
}
template <LineEnds ends>
constexpr unsigned char line_end_bit(unsigned char c) {
  return static_cast<unsigned char>((c == carriage_return_byte) | ((ends == LineEnds::cr_or_lf) & (c == line_feed_byte)));
}

template <LineEnds ends>
constexpr bool line_end_bits_agree() {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((line_end_bit<ends>(byte) == 1) != is_line_end(byte, ends)) return false;
  }
  return true;
}
static_assert(line_end_bits_agree<LineEnds::cr>(), "a line end bit disagrees with its byte test");
static_assert(line_end_bits_agree<LineEnds::cr_or_lf>(), "a line end bit disagrees with its byte test");

// The smaller of two bytes.
inline unsigned char smaller(unsigned char x, unsigned char y) { return x < y ? x : y; }

// True when the `size` pairs are alike as they stand and hold neither the
// end mark nor a folded letter: most blocks of most outputs. One vector step:
// a byte is one of those exactly when its difference (XOR) from one of them
// is 0, so the smallest difference says it, where a test for each byte would
// become a bit test that the compiler does not vectorize.
template <std::size_t size = block_size>
inline bool block_is_quiet(const unsigned char* a, const unsigned char* b, FoldedLetters letters) {
  unsigned char differing = 0;
  unsigned char nearest = 0xFF;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = a[i];
    differing = static_cast<unsigned char>(differing | (c ^ b[i]));
    const auto from_letters = smaller(static_cast<unsigned char>(c ^ letters.first), static_cast<unsigned char>(c ^ letters.second));
    nearest = smaller(nearest, smaller(static_cast<unsigned char>(c ^ end_mark_byte), from_letters));
  }
  return differing == 0 && nearest != 0;
}

// The place just after the last line end of the `size` bytes at a, 0 when
// they hold none: the largest of a weight per byte, one vector step. The
// weight is masked, not chosen, the line ends are fixed, and the places are
// bytes (byte_places.h).
template <LineEnds ends, std::size_t size = block_size>
inline std::size_t after_last_line_end(const unsigned char* a) {
  static_assert(size < 256, "a place must fit in a byte");
  unsigned char last = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto here = static_cast<unsigned char>(-line_end_bit<ends>(a[i]) & byte_places.at[i + 1]);
    last = here > last ? here : last;
  }
  return last;
}

inline std::size_t after_last_line_end(const unsigned char* a, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return after_last_line_end<LineEnds::cr_or_lf>(a);
  return after_last_line_end<LineEnds::cr>(a);
}

// The count of the folded letters of `size` pairs that are alike once they
// are lowered and hold no end mark, or 0 when not `counted`; more than `size`
// when they are not so. One vector step, as for a quiet block: a letter
// differs from its pair by its case bit alone, any other byte by nothing.
template <std::size_t size, bool counted>
inline std::size_t folded_when_alike(const unsigned char* a, const unsigned char* b, FoldedLetters letters) {
  static_assert(size < 256, "a count must fit in a byte");
  unsigned char unexpected = 0;
  unsigned char nearest_end = 0xFF;
  unsigned char count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = a[i];
    const auto folded = static_cast<unsigned char>(-folded_bit(c, letters));
    unexpected = static_cast<unsigned char>(unexpected | (c ^ b[i] ^ (folded & case_bit)));
    nearest_end = smaller(nearest_end, static_cast<unsigned char>(c ^ end_mark_byte));
    if (counted) count = static_cast<unsigned char>(count + (folded & 1));
  }
  return unexpected == 0 && nearest_end != 0 ? count : size + 1;
}

template <std::size_t size = block_size>
inline std::size_t letters_when_alike(const unsigned char* a, const unsigned char* b, FoldedLetters letters) {
  return folded_when_alike<size, true>(a, b, letters);
}

// True when the `size` pairs are alike once the output's folded letters are
// lowered and hold no end mark: the same step, with no count.
template <std::size_t size>
inline bool alike_when_lowered(const unsigned char* a, const unsigned char* b, FoldedLetters letters) {
  return folded_when_alike<size, false>(a, b, letters) <= size;
}

// The folded letters of the `size` bytes at a from byte `from` on. The
// places are bytes (byte_places.h), as the letters are, which the compiler
// vectorizes.
template <std::size_t size = block_size>
inline std::size_t letters_from(const unsigned char* a, std::size_t from, FoldedLetters letters) {
  static_assert(size < 256, "a place must fit in a byte");
  const auto first = static_cast<unsigned char>(from);
  unsigned char count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto counted = static_cast<unsigned char>(byte_places.at[i] >= first);
    count = static_cast<unsigned char>(count + (folded_bit(a[i], letters) & counted));
  }
  return count;
}

// The masks of a block, byte by byte: the portable form of the AVX2 test,
// taken only for a block that is not quiet.
inline PairMasks pair_masks(const unsigned char* a, const unsigned char* b, FoldedLetters letters, LineEnds ends) {
  PairMasks masks = {0, 0, 0};
  for (std::size_t i = 0; i < block_size; ++i) {
    const std::uint32_t bit = std::uint32_t{1} << i;
    if (lowered(a[i], letters) != b[i] || is_end_mark(a[i])) masks.stops |= bit;
    if (is_folded(a[i], letters)) masks.folded |= bit;
    if (is_line_end(a[i], ends)) masks.line_ends |= bit;
  }
  return masks;
}

// The place just after the last line end among the whole blocks [from, to)
// of a, 0 when they hold none: looked for from the last block back, each
// block looked at once.
template <LineEnds ends>
inline std::size_t after_last_line_end_in(const unsigned char* a, std::size_t from, std::size_t to) {
  for (std::size_t base = to; base > from;) {
    base -= block_size;
    const std::size_t after = after_last_line_end<ends>(a + base);
    if (after != 0) return base + after;
  }
  return 0;
}

// Tells the run of the quiet blocks [from, to): of their line ends only the
// last matters, as no letter lies between them, so it is looked for from the
// last block back, and each block is looked at once.
template <LineEnds ends>
inline void pass_quiet_blocks(AlikeRun& run, const unsigned char* a, std::size_t from, std::size_t to) {
  run.pass_quiet(after_last_line_end_in<ends>(a, from, to));
}

// Tells the run of the `size` pairs at `base`, whose letters_when_alike is
// `count`, when they are alike once their letters are lowered and all lie
// among the first 255 bytes of the line begun before them (so of their own
// lines too); false, telling nothing, when not.
template <LineEnds ends, std::size_t size>
inline bool pass_lowered(AlikeRun& run, const unsigned char* a, std::size_t base, std::size_t count,
                         FoldedLetters letters) {
  if (count > size || base + size > run.line_start() + compared_line_length) return false;
  const std::size_t after = after_last_line_end<ends, size>(a + base);
  if (after == 0) {
    run.pass_unended(count);
  } else {
    run.pass_ended(base + after, count, letters_from<size>(a + base, after, letters));
  }
  return true;
}

// Tells the run of a block that is not quiet, at `base`; false when the run
// ends in it. A block with letters, alike once they are lowered, passes whole
// where they all lie among the first 255 bytes of the line begun before it;
// another is kept in the books byte by byte.
template <LineEnds ends>
inline bool pass_busy_block(AlikeRun& run, const unsigned char* a, const unsigned char* b, std::size_t base,
                            FoldedLetters letters) {
  const std::size_t count = letters_when_alike(a + base, b + base, letters);
  if (pass_lowered<ends, block_size>(run, a, base, count, letters)) return true;
  return run.pass(base, pair_masks(a + base, b + base, letters, ends));
}

// Tells the run of a group at `base`, whose letters_when_alike is `count`;
// false when the run ends in it. The group passes whole as a block does, or
// else block by block.
template <LineEnds ends>
inline bool pass_group(AlikeRun& run, const unsigned char* a, const unsigned char* b, std::size_t base,
                       std::size_t count, FoldedLetters letters) {
  if (pass_lowered<ends, group_size>(run, a, base, count, letters)) return true;
  std::size_t quiet_from = base;
  for (std::size_t at = base; at < base + group_size; at += block_size) {
    if (block_is_quiet(a + at, b + at, letters)) continue;
    pass_quiet_blocks<ends>(run, a, quiet_from, at);
    quiet_from = at + block_size;
    if (!pass_busy_block<ends>(run, a, b, at, letters)) return false;
  }
  pass_quiet_blocks<ends>(run, a, quiet_from, base + group_size);
  return true;
}

// The first group from `base` on that is not quiet, or the place where fewer
// than a group's bytes of the `size` are left: a loop of its own, which
// compiles to a tight one.
inline std::size_t first_busy_group(const unsigned char* a, const unsigned char* b, std::size_t base,
                                    std::size_t size, FoldedLetters letters) {
  while (size - base >= group_size && block_is_quiet<group_size>(a + base, b + base, letters)) base += group_size;
  return base;
}

// The whole lines alike in a and b among their first `size` bytes, from the
// start of a line, and the folded letters in them. A quiet group costs one
// vector step; where its line ends lie is asked only once a group that is not
// quiet, or the end, needs it. After a group with letters the next is taken
// to have some too, as in an output penalised on every line, and is not
// tested for quiet first. The last blocks, fewer than a group, are tested one
// by one.
template <LineEnds ends>
inline PassedLines pass_alike_lines_counted(const unsigned char* a, const unsigned char* b, std::size_t size,
                                            FoldedLetters letters) {
  AlikeRun run;
  std::size_t quiet_from = 0;
  std::size_t base = 0;
  bool lettered = false;
  for (;; base += group_size) {
    if (!lettered) base = first_busy_group(a, b, base, size, letters);
    if (size - base < group_size) break;
    pass_quiet_blocks<ends>(run, a, quiet_from, base);
    quiet_from = base + group_size;
    const std::size_t count = letters_when_alike<group_size>(a + base, b + base, letters);
    lettered = count != 0 && count <= group_size;
    if (!pass_group<ends>(run, a, b, base, count, letters)) return run.passed();
  }
  for (; size - base >= block_size; base += block_size) {
    if (block_is_quiet(a + base, b + base, letters)) continue;
    pass_quiet_blocks<ends>(run, a, quiet_from, base);
    quiet_from = base + block_size;
    if (!pass_busy_block<ends>(run, a, b, base, letters)) return run.passed();
  }
  pass_quiet_blocks<ends>(run, a, quiet_from, base);
  return run.passed();
}

// The place just after the last line end before byte `stop` of a, 0 when
// there is none: the start of the line that holds that byte. Byte by byte
// within its block, then a block at a time backwards.
template <LineEnds ends>
inline std::size_t line_start_before(const unsigned char* a, std::size_t stop) {
  const std::size_t base = stop - stop % block_size;
  for (std::size_t after = stop; after > base; --after) {
    if (is_line_end(a[after - 1], ends)) return after;
  }
  return after_last_line_end_in<ends>(a, 0, base);
}

// The same pass once the letters cost nothing more (LetterCount::saturated):
// every block alike once they are lowered is passed, whatever its letters and
// its lines' lengths, up to the first that is not, and the run ends before
// the line of that block's first stop.
template <LineEnds ends>
inline PassedLines pass_alike_lines_saturated(const unsigned char* a, const unsigned char* b, std::size_t size,
                                              FoldedLetters letters) {
  std::size_t base = 0;
  while (size - base >= group_size && alike_when_lowered<group_size>(a + base, b + base, letters)) {
    base += group_size;
  }
  while (size - base >= block_size && alike_when_lowered<block_size>(a + base, b + base, letters)) {
    base += block_size;
  }
  std::size_t stop = base;
  if (size - base >= block_size) stop += lowest_bit(pair_masks(a + base, b + base, letters, ends).stops);
  return {line_start_before<ends>(a, stop), 0};
}

template <LineEnds ends>
inline PassedLines pass_alike_lines_portable(const unsigned char* a, const unsigned char* b, std::size_t size,
                                             FoldedLetters letters, LetterCount count) {
  if (count == LetterCount::saturated) return pass_alike_lines_saturated<ends>(a, b, size, letters);
  return pass_alike_lines_counted<ends>(a, b, size, letters);
}

inline PassedLines pass_alike_lines_portable(const unsigned char* a, const unsigned char* b, std::size_t size,
                                             FoldedLetters letters, LineEnds ends, LetterCount count) {
  if (ends == LineEnds::cr_or_lf) return pass_alike_lines_portable<LineEnds::cr_or_lf>(a, b, size, letters, count);
  return pass_alike_lines_portable<LineEnds::cr>(a, b, size, letters, count);
}

inline PassedLines pass_alike_lines(const unsigned char* a, const unsigned char* b, std::size_t size,
                                    FoldedLetters letters, LineEnds ends, LetterCount count,
                                    bool avx2 = vector_blocks::avx2_chosen()) {
#ifdef CHECKERS_AVX2
  if (avx2 && vector_blocks::avx2_takes(letters)) {
    return vector_blocks::pass_alike_lines_avx2(a, b, size, letters, ends, count);
  }
#else
  (void)avx2;
#endif
  return pass_alike_lines_portable(a, b, size, letters, ends, count);
}

}  // namespace equal_lines

// Consumes from both files, among the bytes both have buffered, the longest
// run of whole lines that are the same in both once the output's (a's) folded
// letters are lowered and that hold no end mark; returns the folded letters
// of those lines that the line-by-line check would count, or 0 when `count`
// says that they cost nothing more (LetterCount::saturated). Called where both
// files are just past a line end (or at their start): reading the lines one
// by one would give the same lines in the same places, and leave both files
// where this leaves them (a LF after the last line end is a blank byte the
// next blank scan skips). Reads nothing from the files and does nothing while
// a code is pending.
inline std::size_t skip_equal_lines(TextFile& a, TextFile& b, equal_lines::FoldedLetters letters,
                                    equal_lines::LetterCount count) {
  if (io_pending() || a.mode() != FileMode::reading || b.mode() != FileMode::reading) return 0;
  const unsigned char* const pa = a.begin_unread();
  const unsigned char* const pb = b.begin_unread();
  const auto buffered_a = static_cast<std::size_t>(a.end_unread() - pa);
  const auto buffered_b = static_cast<std::size_t>(b.end_unread() - pb);
  const std::size_t buffered = buffered_a < buffered_b ? buffered_a : buffered_b;
  const equal_lines::PassedLines passed = equal_lines::pass_alike_lines(pa, pb, buffered, letters, a.line_ends(), count);
  a.consume(passed.bytes);
  b.consume(passed.bytes);
  return passed.folded;
}
