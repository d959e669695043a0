// The AVX2 block tests. Only the functions marked for AVX2 hold its
// instructions: the file is built with the flags of every other, so that no
// inline function of a header it includes is emitted here in AVX2 and taken by
// the linker for the portable code's.
#include "reading/vector_blocks.h"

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

// Each scan gives a weight per byte that exceeds its threshold exactly when
// the byte stops the scan, as the portable block test does (byte_scan.h), so
// that many blocks need only their largest weight.
// A blank scan: the byte itself, made 0xFF at the end mark and, when the scan
// keeps to its line, at a line end.
template <bool keep_cr, LineEnds ends>
struct BlankWeights {
  static constexpr unsigned char threshold = highest_blank_byte;
  [[gnu::target("avx2")]] static __m256i of(const unsigned char* p) {
    const __m256i bytes = load(p);
    __m256i made_stops = equal_to(bytes, end_mark_byte);
    if (keep_cr) made_stops = _mm256_or_si256(made_stops, line_ends_of<ends>(bytes));
    return _mm256_or_si256(bytes, made_stops);
  }
};

// A line scan: 0xFF at a line end or the end mark, 0 elsewhere.
template <LineEnds ends>
struct LineWeights {
  static constexpr unsigned char threshold = 0;
  [[gnu::target("avx2")]] static __m256i of(const unsigned char* p) {
    const __m256i bytes = load(p);
    return _mm256_or_si256(line_ends_of<ends>(bytes), equal_to(bytes, end_mark_byte));
  }
};

// One bit per byte whose weight is at most the threshold.
[[gnu::target("avx2")]] inline std::uint32_t passing(__m256i weights, __m256i threshold) {
  return mask_of(_mm256_cmpeq_epi8(_mm256_max_epu8(weights, threshold), threshold));
}

// The first stop among the whole blocks from p, or where the untested tail
// begins. Four blocks a step while no byte stops the scan, their largest
// weights taken together; then block by block to the stop.
template <class Weights>
[[gnu::target("avx2,popcnt")]] const unsigned char* first_stop(const unsigned char* p, const unsigned char* end) {
  const __m256i threshold = _mm256_set1_epi8(static_cast<char>(Weights::threshold));
  while (static_cast<std::size_t>(end - p) >= 4 * block) {
    const __m256i largest = _mm256_max_epu8(_mm256_max_epu8(Weights::of(p), Weights::of(p + block)),
                                            _mm256_max_epu8(Weights::of(p + 2 * block), Weights::of(p + 3 * block)));
    if (passing(largest, threshold) != ~std::uint32_t{0}) break;
    p += 4 * block;
  }
  while (static_cast<std::size_t>(end - p) >= block) {
    const std::uint32_t stops = ~passing(Weights::of(p), threshold);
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

// True when the four blocks of pairs at a and b are alike as they stand and
// hold neither the end mark nor a folded letter: most blocks of most outputs.
[[gnu::target("avx2")]] inline bool group_is_quiet(const unsigned char* a, const unsigned char* b,
                                                   FoldedLetters letters) {
  __m256i busy = _mm256_setzero_si256();
  for (std::size_t at = 0; at < 4 * block; at += block) {
    const __m256i output = load(a + at);
    const __m256i special = _mm256_or_si256(_mm256_or_si256(equal_to(output, letters.first), equal_to(output, letters.second)),
                                            equal_to(output, end_mark_byte));
    busy = _mm256_or_si256(busy, _mm256_or_si256(_mm256_xor_si256(output, load(b + at)), special));
  }
  return _mm256_testz_si256(busy, busy) != 0;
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

// Four blocks a step while they are quiet; a group that is not is taken two
// blocks a step, with the masks the bookkeeping needs, and so is the next
// group after one with a folded letter, so that an output with letters on
// every line is not tested twice over.
template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] PassedLines pass_alike(const unsigned char* a, const unsigned char* b,
                                                      std::size_t size, FoldedLetters letters) {
  equal_lines::AlikeRun run;
  std::size_t base = 0;
  bool letters_met = false;
  while (size - base >= 4 * block) {
    if (!letters_met && group_is_quiet(a + base, b + base, letters)) {
      run.pass_quiet(base, after_last_line_end<ends>(a + base));
      base += 4 * block;
      continue;
    }
    letters_met = false;
    for (const std::size_t group_end = base + 4 * block; base < group_end; base += 2 * block) {
      const PairMasks low = masks_of<ends>(a + base, b + base, letters);
      const PairMasks high = masks_of<ends>(a + base + block, b + base + block, letters);
      const auto wide = [](std::uint32_t first, std::uint32_t second) {
        return first | static_cast<std::uint64_t>(second) << 32;
      };
      const std::uint64_t folded = wide(low.folded, high.folded);
      letters_met = letters_met || folded != 0;
      if (!run.pass_span(base, wide(low.stops, high.stops), folded, wide(low.line_ends, high.line_ends))) {
        return run.passed();
      }
    }
  }
  for (; size - base >= block; base += block) {
    if (!run.pass(base, masks_of<ends>(a + base, b + base, letters))) break;
  }
  return run.passed();
}

}  // namespace

[[gnu::target("avx2,popcnt")]] const unsigned char* find_blank_stop_avx2(const unsigned char* p, const unsigned char* end, bool keep_cr,
                                          LineEnds ends) {
  if (!keep_cr) return first_stop<BlankWeights<false, LineEnds::cr>>(p, end);
  if (ends == LineEnds::cr_or_lf) return first_stop<BlankWeights<true, LineEnds::cr_or_lf>>(p, end);
  return first_stop<BlankWeights<true, LineEnds::cr>>(p, end);
}

[[gnu::target("avx2,popcnt")]] const unsigned char* find_line_stop_avx2(const unsigned char* p, const unsigned char* end, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return first_stop<LineWeights<LineEnds::cr_or_lf>>(p, end);
  return first_stop<LineWeights<LineEnds::cr>>(p, end);
}

[[gnu::target("avx2,popcnt")]] PairMasks pair_masks_avx2(const unsigned char* a, const unsigned char* b, FoldedLetters letters, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return masks_of<LineEnds::cr_or_lf>(a, b, letters);
  return masks_of<LineEnds::cr>(a, b, letters);
}

[[gnu::target("avx2,popcnt")]] PassedLines pass_alike_lines_avx2(const unsigned char* a, const unsigned char* b, std::size_t size,
                                  FoldedLetters letters, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return pass_alike<LineEnds::cr_or_lf>(a, b, size, letters);
  return pass_alike<LineEnds::cr>(a, b, size, letters);
}

}  // namespace vector_blocks
