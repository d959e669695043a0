// The AVX2 block tests. Only the functions marked for AVX2 hold its
// instructions: the file is built with the flags of every other, so that no
// inline function of a header it includes is emitted here in AVX2 and taken by
// the linker for the portable code's.
#include "reading/vector_blocks.h"

#include <array>

#include <immintrin.h>
// The C library's header is written for C, whose _Bool GCC's C++ takes and
// clang's does not: it is C++'s bool, and is named so only around the header.
#ifdef __clang__
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#ifdef __clang__
#undef _Bool
#endif

#include "reading/alike_run.h"
#include "reading/byte_class.h"

namespace vector_blocks {

// The C library's record, as its tunables leave it; reading it costs a call
// and a load, no CPUID of our own. POPCNT counts the folded letters.
const bool avx2_usable = CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);

namespace {

constexpr std::size_t block = 32;

[[gnu::target("avx2")]] inline __m256i load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline __m256i equal_to(__m256i bytes, unsigned char value) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)));
}

[[gnu::target("avx2")]] inline std::uint32_t mask_of(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// Each byte set where the byte is a line end.
template <LineEnds ends>
[[gnu::target("avx2")]] inline __m256i line_ends_of(__m256i bytes) {
  const __m256i cr = equal_to(bytes, carriage_return_byte);
  if (ends == LineEnds::cr) return cr;
  return _mm256_or_si256(cr, equal_to(bytes, line_feed_byte));
}

// The block at p, loaded once for all the tests of a scan. A plain load the
// compiler folds into each instruction that takes the bytes, which loads the
// block once for each, twice over where it straddles two cache lines; lddqu,
// the same unaligned load, it keeps as an instruction of its own.
[[gnu::target("avx2")]] inline __m256i load_once(const unsigned char* p) {
  return _mm256_lddqu_si256(reinterpret_cast<const __m256i*>(p));
}

// A table that pshufb looks each byte up in by its low four bits; a byte
// from 0x80 up looks up 0.
using LowBitsTable = std::array<unsigned char, 16>;

struct TableEntry {
  unsigned char low_bits_of;
  unsigned char value;
};

constexpr LowBitsTable table_with(unsigned char filler, TableEntry first, TableEntry second) {
  LowBitsTable table{};
  for (unsigned char& entry : table) entry = filler;
  table[first.low_bits_of & 15U] = first.value;
  table[second.low_bits_of & 15U] = second.value;
  return table;
}

constexpr unsigned char looked_up(const LowBitsTable& table, unsigned char c) {
  return c >= 0x80 ? 0 : table[c & 15U];
}

// The line stops found with one lookup and one compare. Under the contest's
// rules CR and the end mark differ in their low bits: the table holds each at
// its own, and 0x80 elsewhere, which no byte below 0x80 equals; a stop is a
// byte equal to its entry. For a judge LF and the end mark share their low
// bits and no other byte with them lies below the end mark: the table holds
// for each low bits the byte above the stops that have them, 0 where none
// do; a stop is a byte below its entry.
constexpr LowBitsTable contest_line_stops =
    table_with(0x80, {carriage_return_byte, carriage_return_byte}, {end_mark_byte, end_mark_byte});
constexpr LowBitsTable judge_line_stops_bounds =
    table_with(0, {carriage_return_byte, carriage_return_byte + 1}, {end_mark_byte, end_mark_byte + 1});

constexpr bool line_stop_tables_agree_with_the_rules() {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((looked_up(contest_line_stops, byte) == byte) != is_line_stop(byte, LineEnds::cr)) return false;
    if ((looked_up(judge_line_stops_bounds, byte) > byte) != is_line_stop(byte, LineEnds::cr_or_lf)) return false;
  }
  return true;
}
static_assert(line_stop_tables_agree_with_the_rules(), "a table of line stops disagrees with the byte classes");

[[gnu::target("avx2")]] inline __m256i both_lanes(const LowBitsTable& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// Nonzero in each byte that is a line end or the end mark, zero elsewhere.
template <LineEnds ends>
[[gnu::target("avx2")]] inline __m256i line_stops_of(__m256i bytes) {
  if (ends == LineEnds::cr) {
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(both_lanes(contest_line_stops), bytes), bytes);
  }
  return _mm256_subs_epu8(_mm256_shuffle_epi8(both_lanes(judge_line_stops_bounds), bytes), bytes);
}

// The stops of a scan in two parts, each found in many blocks at once: for
// a blank scan every byte above the highest blank byte, from the largest
// byte of each place; and the few stops at or below it, which `flagged` makes
// nonzero. The portable block test's weights (byte_scan.h) say the same.
// A blank scan: the end mark, and when it keeps to its line, a line end.
template <bool keep_cr, LineEnds ends>
struct BlankScan {
  static constexpr bool stops_above_blanks = true;
  [[gnu::target("avx2")]] static __m256i flagged(__m256i bytes) {
    if (keep_cr) return line_stops_of<ends>(bytes);
    return equal_to(bytes, end_mark_byte);
  }
};

// A line scan: a line end or the end mark, whatever the byte's value.
template <LineEnds ends>
struct LineScan {
  static constexpr bool stops_above_blanks = false;
  [[gnu::target("avx2")]] static __m256i flagged(__m256i bytes) { return line_stops_of<ends>(bytes); }
};

// Nonzero in each byte where blocks stop the scan, from their largest bytes
// and their flagged ones taken together.
template <class Scan>
[[gnu::target("avx2")]] inline __m256i stops_of(__m256i largest, __m256i flagged) {
  if (!Scan::stops_above_blanks) return flagged;
  return _mm256_or_si256(flagged, _mm256_subs_epu8(largest, _mm256_set1_epi8(highest_blank_byte)));
}

// The blocks tested together while no byte stops the scan. Each costs its
// own three or four vector operations; the step's one test and its branch
// are shared, and at eight blocks a step a long run of blanks cost the least
// measured (four: a few per cent more, sixteen: no less).
constexpr std::size_t step_blocks = 8;

// True when a byte of the step's blocks from p stops the scan: each block
// loaded once, their largest bytes and their flags gathered apart, and one
// test of both.
template <class Scan>
[[gnu::target("avx2")]] inline bool step_has_stop(const unsigned char* p) {
  __m256i largest = load_once(p);
  __m256i flagged = Scan::flagged(largest);
#pragma GCC unroll 8
  for (std::size_t at = block; at < step_blocks * block; at += block) {
    const __m256i bytes = load_once(p + at);
    largest = _mm256_max_epu8(largest, bytes);
    flagged = _mm256_or_si256(flagged, Scan::flagged(bytes));
  }
  const __m256i stops = stops_of<Scan>(largest, flagged);
  return _mm256_testz_si256(stops, stops) == 0;
}

// One bit per byte of the block at p that stops the scan.
template <class Scan>
[[gnu::target("avx2")]] inline std::uint32_t stops_in_block(const unsigned char* p) {
  const __m256i bytes = load_once(p);
  return ~mask_of(equal_to(stops_of<Scan>(bytes, Scan::flagged(bytes)), 0));
}

// The first stop among the whole blocks from p, or where the untested tail
// begins: a step at a time while no byte stops the scan, then block by block
// to the stop. Before a long run the first block is tested where it lies and
// the next starts at the first multiple of 32 after p: a load that straddles
// two cache lines costs two, and half the blocks from an unaligned p would.
template <class Scan>
[[gnu::target("avx2,popcnt")]] const unsigned char* first_stop(const unsigned char* p, const unsigned char* end) {
  if (static_cast<std::size_t>(end - p) >= step_blocks * block) {
    const std::uint32_t stops = stops_in_block<Scan>(p);
    if (stops != 0) return p + __builtin_ctz(stops);
    p += block - reinterpret_cast<std::uintptr_t>(p) % block;
  }
  while (static_cast<std::size_t>(end - p) >= step_blocks * block && !step_has_stop<Scan>(p)) {
    p += step_blocks * block;
  }
  while (static_cast<std::size_t>(end - p) >= block) {
    const std::uint32_t stops = stops_in_block<Scan>(p);
    if (stops != 0) return p + __builtin_ctz(stops);
    p += block;
  }
  return p;
}

template <LineEnds ends>
[[gnu::target("avx2")]] inline PairMasks masks_of(const unsigned char* a, const unsigned char* b,
                                                  FoldedLetters letters) {
  const __m256i output = load(a);
  const __m256i folded = _mm256_or_si256(equal_to(output, letters.first), equal_to(output, letters.second));
  const __m256i lowered = _mm256_or_si256(output, _mm256_and_si256(folded, _mm256_set1_epi8(0x20)));
  const __m256i alike = _mm256_cmpeq_epi8(lowered, load(b));
  return {~mask_of(alike) | mask_of(equal_to(output, end_mark_byte)), mask_of(folded),
          mask_of(line_ends_of<ends>(output))};
}

// The bytes the pass treats apart, the folded letters and the end mark, are
// found by one table lookup on each byte's low four bits (vector_blocks.h
// says which letters fit): the table holds each of them at its own low bits
// and 0x80 elsewhere, which no byte matches, as a byte from 0x80 up looks up 0.
[[gnu::target("avx2")]] inline __m256i special_table(FoldedLetters letters) {
  alignas(16) unsigned char table[16];
  for (unsigned char& entry : table) entry = 0x80;
  table[letters.first & 15U] = letters.first;
  table[letters.second & 15U] = letters.second;
  table[end_mark_byte & 15U] = end_mark_byte;
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

// Each byte set where the byte is a folded letter or the end mark.
[[gnu::target("avx2")]] inline __m256i special_of(__m256i bytes, __m256i table) {
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

// A group's four blocks are tested apart and their results joined two by two
// at the end, in place of one running result: a chain through every block
// would make each block wait for the one before it.
[[gnu::target("avx2")]] inline __m256i either(__m256i x, __m256i y, __m256i z, __m256i w) {
  return _mm256_or_si256(_mm256_or_si256(x, y), _mm256_or_si256(z, w));
}

// Each byte not 0 where the pair differs or the output holds a folded letter
// or the end mark.
[[gnu::target("avx2")]] inline __m256i busy_bytes(const unsigned char* a, const unsigned char* b, __m256i table) {
  const __m256i output = load(a);
  return _mm256_or_si256(_mm256_xor_si256(output, load(b)), special_of(output, table));
}

// True when the four blocks of pairs at a and b are alike as they stand and
// hold neither the end mark nor a folded letter: most blocks of most outputs.
[[gnu::target("avx2")]] inline bool group_is_quiet(const unsigned char* a, const unsigned char* b, __m256i table) {
  const __m256i busy = either(busy_bytes(a, b, table), busy_bytes(a + block, b + block, table),
                              busy_bytes(a + 2 * block, b + 2 * block, table),
                              busy_bytes(a + 3 * block, b + 3 * block, table));
  return _mm256_testz_si256(busy, busy) != 0;
}

// Each byte not 0 where the pair differs once the output's folded letter is
// lowered, or where the output holds the end mark; `special` gets each byte
// set where the output holds a folded letter or the end mark. A letter
// differs from its pair by its case bit alone, every other byte by nothing.
[[gnu::target("avx2")]] inline __m256i unexpected_bytes(const unsigned char* a, const unsigned char* b, __m256i table,
                                                       __m256i& special) {
  const __m256i output = load(a);
  special = special_of(output, table);
  const __m256i difference = _mm256_xor_si256(output, load(b));
  const __m256i unexpected = _mm256_xor_si256(difference, _mm256_and_si256(special, _mm256_set1_epi8(0x20)));
  return _mm256_or_si256(unexpected, equal_to(output, end_mark_byte));
}

// True when the four blocks of pairs at a and b are alike once the output's
// folded letters are lowered and hold no end mark; `letters` gets the count
// of the folded letters, in four 64-bit lanes (each special byte is -1, and
// an end mark fails the test).
[[gnu::target("avx2")]] inline bool group_is_alike(const unsigned char* a, const unsigned char* b, __m256i table,
                                                   __m256i& letters) {
  __m256i first, second, third, fourth;
  const __m256i mismatched = either(unexpected_bytes(a, b, table, first),
                                    unexpected_bytes(a + block, b + block, table, second),
                                    unexpected_bytes(a + 2 * block, b + 2 * block, table, third),
                                    unexpected_bytes(a + 3 * block, b + 3 * block, table, fourth));
  const __m256i negated = _mm256_add_epi8(_mm256_add_epi8(first, second), _mm256_add_epi8(third, fourth));
  letters = _mm256_sad_epu8(_mm256_sub_epi8(_mm256_setzero_si256(), negated), _mm256_setzero_si256());
  return _mm256_testz_si256(mismatched, mismatched) != 0;
}

// The same test where the count is not needed: the compiler drops its steps.
[[gnu::target("avx2")]] inline bool group_is_alike(const unsigned char* a, const unsigned char* b, __m256i table) {
  __m256i letters;
  return group_is_alike(a, b, table, letters);
}

[[gnu::target("avx2")]] inline std::size_t lane_sum(__m256i lanes) {
  const __m128i pairs = _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
  return static_cast<std::size_t>(_mm_cvtsi128_si64(pairs)) + static_cast<std::size_t>(_mm_extract_epi64(pairs, 1));
}

// The folded letters among bytes [from, to) of a, which lie within whole
// blocks already tested from a's start.
[[gnu::target("avx2,popcnt")]] std::size_t letters_between(const unsigned char* a, std::size_t from, std::size_t to,
                                                           __m256i table) {
  std::size_t count = 0;
  for (std::size_t at = from - from % block; at < to; at += block) {
    std::uint32_t letters = mask_of(special_of(load(a + at), table));
    if (from > at) letters &= ~equal_lines::bits_below<std::uint32_t>(from - at);
    letters &= equal_lines::bits_below<std::uint32_t>(to - at);
    count += static_cast<std::size_t>(__builtin_popcount(letters));
  }
  return count;
}

// The place just after the last line end of the four blocks at a, 0 when
// they hold none.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] inline std::size_t after_last_line_end(const unsigned char* a) {
  const std::uint64_t high =
      mask_of(line_ends_of<ends>(load(a + 2 * block))) | static_cast<std::uint64_t>(mask_of(line_ends_of<ends>(load(a + 3 * block)))) << 32;
  if (high != 0) return 4 * block - static_cast<std::size_t>(__builtin_clzll(high));
  const std::uint64_t low =
      mask_of(line_ends_of<ends>(load(a))) | static_cast<std::uint64_t>(mask_of(line_ends_of<ends>(load(a + block)))) << 32;
  if (low != 0) return 2 * block - static_cast<std::size_t>(__builtin_clzll(low));
  return 0;
}

// The place just after the last line end among the whole blocks [from, to)
// of a, 0 when they hold none: four blocks a step backwards while four are
// left, then block by block.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] std::size_t after_last_line_end_in(const unsigned char* a, std::size_t from,
                                                                 std::size_t to) {
  for (; to - from >= 4 * block; to -= 4 * block) {
    const std::size_t after = after_last_line_end<ends>(a + to - 4 * block);
    if (after != 0) return to - 4 * block + after;
  }
  for (; to > from; to -= block) {
    const std::uint32_t line_ends = mask_of(line_ends_of<ends>(load(a + to - block)));
    if (line_ends != 0) return to - block + equal_lines::highest_bit(line_ends) + 1;
  }
  return 0;
}

// The place just after the last line end before byte `stop` of a, 0 when
// there is none: the start of the line that holds that byte, which lies in
// a whole block or just past the last one.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] std::size_t line_start_before(const unsigned char* a, std::size_t stop) {
  const std::size_t base = stop - stop % block;
  if (stop > base) {
    const std::uint32_t line_ends =
        mask_of(line_ends_of<ends>(load(a + base))) & equal_lines::bits_below<std::uint32_t>(stop - base);
    if (line_ends != 0) return base + equal_lines::highest_bit(line_ends) + 1;
  }
  return after_last_line_end_in<ends>(a, 0, base);
}

// The groups of four blocks passed whole since the run's books were last
// kept: where the line being passed begins, whether a line end among them
// moved it, and their folded letters, each fewer than 255 bytes past the
// start of its line. A group's letters are that near when the line being
// passed began fewer than 128 bytes before the group, as a line end in the
// group before it makes sure; a group with letters further on is kept in the
// books block by block. So the letters after the last line end lie among the
// 255 bytes from it, and are counted there once, as the books are kept.
class AlikeGroups {
 public:
  // Starts again where the run's books stand.
  [[gnu::target("avx2")]] void restart(std::size_t line_start) {
    line_start_ = line_start;
    ended_ = false;
    letters_ = _mm256_setzero_si256();
  }

  // True when letters in the group at `base` lie near enough to its line's start.
  bool near_line_start(std::size_t base) const { return base - line_start_ < 4 * block; }

  [[gnu::target("avx2")]] void pass(std::size_t base, std::size_t after_last_end, __m256i letters) {
    letters_ = _mm256_add_epi64(letters_, letters);
    if (after_last_end != 0) pass_line_end(base + after_last_end);
  }

  // A line end of quiet groups, found once a later group needs it: the
  // line being passed begins at `line_start`.
  void pass_line_end(std::size_t line_start) {
    line_start_ = line_start;
    ended_ = true;
  }

  // Hands the groups passed before `end` to the run's books.
  [[gnu::target("avx2,popcnt")]] void keep_books(equal_lines::AlikeRun& run, const unsigned char* a, std::size_t end,
                                                 __m256i table) const {
    const std::size_t letters = lane_sum(letters_);
    if (!ended_) {
      run.pass_unended(letters);
      return;
    }
    const std::size_t counted_end = line_start_ + equal_lines::compared_line_length;
    const std::size_t after_end = letters == 0 ? 0 : letters_between(a, line_start_, end < counted_end ? end : counted_end, table);
    run.pass_ended(line_start_, letters, after_end);
  }

 private:
  std::size_t line_start_;
  bool ended_;
  __m256i letters_;
};

// The books of a group of four blocks kept two blocks a step, with the masks
// the bookkeeping needs: a group where the run stops, or with a letter too
// far from its line's start to pass whole; false when the run ends in it.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] bool pass_group_by_masks(equal_lines::AlikeRun& run, const unsigned char* a,
                                                        const unsigned char* b, std::size_t base,
                                                        FoldedLetters letters) {
  for (const std::size_t group_end = base + 4 * block; base < group_end; base += 2 * block) {
    const PairMasks low = masks_of<ends>(a + base, b + base, letters);
    const PairMasks high = masks_of<ends>(a + base + block, b + base + block, letters);
    const auto wide = [](std::uint32_t first, std::uint32_t second) {
      return first | static_cast<std::uint64_t>(second) << 32;
    };
    if (!run.pass_span(base, wide(low.stops, high.stops), wide(low.folded, high.folded),
                       wide(low.line_ends, high.line_ends))) {
      return false;
    }
  }
  return true;
}

// Tells the groups the last line end of the quiet groups [from, to), if any.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] void pass_quiet_groups(AlikeGroups& groups, const unsigned char* a,
                                                      std::size_t from, std::size_t to) {
  const std::size_t after = after_last_line_end_in<ends>(a, from, to);
  if (after != 0) groups.pass_line_end(after);
}

// Four blocks a step: one test while they are quiet, and after a group with
// letters a second test that passes them too, alike once lowered, and gives
// their count; a group that fails both is kept in the books block by block.
// Of a run of quiet groups only the last line end matters, as no letter lies
// between them, so it is looked for from the last group back, once a group
// that is not quiet, or the end, needs it.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] PassedLines pass_alike_counted(const unsigned char* a, const unsigned char* b,
                                                              std::size_t size, FoldedLetters letters) {
  const __m256i table = special_table(letters);
  equal_lines::AlikeRun run;
  AlikeGroups groups;
  groups.restart(0);
  std::size_t base = 0;
  std::size_t quiet_from = 0;
  bool letters_met = false;
  for (; size - base >= 4 * block; base += 4 * block) {
    if (!letters_met && group_is_quiet(a + base, b + base, table)) continue;
    if (quiet_from < base) pass_quiet_groups<ends>(groups, a, quiet_from, base);
    quiet_from = base + 4 * block;
    __m256i group_letters;
    const bool alike = group_is_alike(a + base, b + base, table, group_letters);
    letters_met = _mm256_testz_si256(group_letters, group_letters) == 0;
    if (alike && (!letters_met || groups.near_line_start(base))) {
      groups.pass(base, after_last_line_end<ends>(a + base), group_letters);
      continue;
    }
    groups.keep_books(run, a, base, table);
    if (!pass_group_by_masks<ends>(run, a, b, base, letters)) return run.passed();
    groups.restart(run.line_start());
  }
  pass_quiet_groups<ends>(groups, a, quiet_from, base);
  groups.keep_books(run, a, base, table);
  for (; size - base >= block; base += block) {
    if (!run.pass(base, masks_of<ends>(a + base, b + base, letters))) break;
  }
  return run.passed();
}

// Once the letters cost nothing more: four blocks a step, one test while they
// are quiet, and after a group with letters one that passes them too, alike
// once lowered, with no count and no watch on the lines' lengths. The run
// ends before the line of the first stop.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] PassedLines pass_alike_saturated(const unsigned char* a, const unsigned char* b,
                                                                std::size_t size, FoldedLetters letters) {
  const __m256i table = special_table(letters);
  std::size_t base = 0;
  bool letters_met = false;
  for (; size - base >= 4 * block; base += 4 * block) {
    if (!letters_met && group_is_quiet(a + base, b + base, table)) continue;
    letters_met = true;
    if (!group_is_alike(a + base, b + base, table)) break;
  }
  for (; size - base >= block; base += block) {
    const std::uint32_t stops = masks_of<ends>(a + base, b + base, letters).stops;
    if (stops != 0) return {line_start_before<ends>(a, base + equal_lines::lowest_bit(stops)), 0};
  }
  return {line_start_before<ends>(a, base), 0};
}

template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] PassedLines pass_alike(const unsigned char* a, const unsigned char* b,
                                                      std::size_t size, FoldedLetters letters, LetterCount count) {
  if (count == LetterCount::saturated) return pass_alike_saturated<ends>(a, b, size, letters);
  return pass_alike_counted<ends>(a, b, size, letters);
}

}  // namespace

[[gnu::target("avx2,popcnt")]] const unsigned char* find_blank_stop_avx2(const unsigned char* p, const unsigned char* end, bool keep_cr,
                                          LineEnds ends) {
  if (!keep_cr) return first_stop<BlankScan<false, LineEnds::cr>>(p, end);
  if (ends == LineEnds::cr_or_lf) return first_stop<BlankScan<true, LineEnds::cr_or_lf>>(p, end);
  return first_stop<BlankScan<true, LineEnds::cr>>(p, end);
}

[[gnu::target("avx2,popcnt")]] const unsigned char* find_line_stop_avx2(const unsigned char* p, const unsigned char* end, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return first_stop<LineScan<LineEnds::cr_or_lf>>(p, end);
  return first_stop<LineScan<LineEnds::cr>>(p, end);
}

[[gnu::target("avx2,popcnt")]] PairMasks pair_masks_avx2(const unsigned char* a, const unsigned char* b, FoldedLetters letters, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return masks_of<LineEnds::cr_or_lf>(a, b, letters);
  return masks_of<LineEnds::cr>(a, b, letters);
}

[[gnu::target("avx2,popcnt")]] PassedLines pass_alike_lines_avx2(const unsigned char* a, const unsigned char* b, std::size_t size,
                                  FoldedLetters letters, LineEnds ends, LetterCount count) {
  if (ends == LineEnds::cr_or_lf) return pass_alike<LineEnds::cr_or_lf>(a, b, size, letters, count);
  return pass_alike<LineEnds::cr>(a, b, size, letters, count);
}

}  // namespace vector_blocks
