// The AVX2 block tests. Only the functions marked for AVX2 hold its
// instructions: the file is built with the flags of every other, so that no
// inline function of a header it includes is emitted here in AVX2 and taken by
// the linker for the portable code's.
#include "reading/vector_blocks.h"

#include <immintrin.h>
#include <sys/platform/x86.h>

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

// One bit per byte that stops a blank scan: above the highest blank byte, the
// end mark, or a line end when the scan keeps to its line.
template <bool keep_cr, LineEnds ends>
[[gnu::target("avx2")]] inline std::uint32_t blank_stops(const unsigned char* p) {
  const __m256i bytes = load(p);
  const __m256i highest_blank = _mm256_set1_epi8(static_cast<char>(highest_blank_byte));
  const __m256i blank_or_end_mark = _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, highest_blank), highest_blank);
  __m256i also_stops = equal_to(bytes, end_mark_byte);
  if (keep_cr) also_stops = _mm256_or_si256(also_stops, line_ends_of<ends>(bytes));
  return ~mask_of(blank_or_end_mark) | mask_of(also_stops);
}

template <LineEnds ends>
[[gnu::target("avx2")]] inline std::uint32_t line_stops(const unsigned char* p) {
  const __m256i bytes = load(p);
  return mask_of(_mm256_or_si256(line_ends_of<ends>(bytes), equal_to(bytes, end_mark_byte)));
}

// The first stop among the whole blocks from p, two blocks a step while two
// are left; or where the untested tail begins.
template <std::uint32_t (*stops)(const unsigned char*)>
[[gnu::target("avx2,popcnt")]] const unsigned char* first_stop(const unsigned char* p, const unsigned char* end) {
  while (static_cast<std::size_t>(end - p) >= 2 * block) {
    const std::uint64_t both = stops(p) | static_cast<std::uint64_t>(stops(p + block)) << block;
    if (both != 0) return p + __builtin_ctzll(both);
    p += 2 * block;
  }
  if (static_cast<std::size_t>(end - p) >= block) {
    const std::uint32_t one = stops(p);
    if (one != 0) return p + __builtin_ctz(one);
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

template <LineEnds ends>
[[gnu::target("avx2,popcnt")]] PassedLines pass_alike(const unsigned char* a, const unsigned char* b,
                                                      std::size_t size, FoldedLetters letters) {
  equal_lines::AlikeRun run;
  for (std::size_t base = 0; size - base >= block; base += block) {
    const PairMasks masks = masks_of<ends>(a + base, b + base, letters);
    if (masks.stops == 0 && masks.folded == 0) {
      run.pass_quiet(base, masks.line_ends == 0 ? 0 : 32 - static_cast<std::size_t>(__builtin_clz(masks.line_ends)));
      continue;
    }
    if (!run.pass(base, masks)) break;
  }
  return run.passed();
}

}  // namespace

[[gnu::target("avx2,popcnt")]] const unsigned char* find_blank_stop_avx2(const unsigned char* p, const unsigned char* end, bool keep_cr,
                                          LineEnds ends) {
  if (!keep_cr) return first_stop<blank_stops<false, LineEnds::cr>>(p, end);
  if (ends == LineEnds::cr_or_lf) return first_stop<blank_stops<true, LineEnds::cr_or_lf>>(p, end);
  return first_stop<blank_stops<true, LineEnds::cr>>(p, end);
}

[[gnu::target("avx2,popcnt")]] const unsigned char* find_line_stop_avx2(const unsigned char* p, const unsigned char* end, LineEnds ends) {
  if (ends == LineEnds::cr_or_lf) return first_stop<line_stops<LineEnds::cr_or_lf>>(p, end);
  return first_stop<line_stops<LineEnds::cr>>(p, end);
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
