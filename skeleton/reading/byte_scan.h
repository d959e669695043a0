#pragma once

#include <cstddef>
#include <cstring>

#include "reading/byte_class.h"
#include "reading/byte_places.h"
#include "reading/vector_blocks.h"

// Scans over buffered bytes a block at a time, so that skipping a long run of
// blanks or a long line costs little more than reading it, while a short one
// costs one small block. Every test goes through the predicates of
// byte_class.h: the block forms are plain loops over a fixed count with no
// early exit, which the compiler turns into vector compares. Where the build
// has them and the CPU allows, the long runs are crossed by the AVX2 block
// tests of vector_blocks.h instead; `avx2` says which, so that a test can
// take either.

namespace byte_scan {

// A run that ends soon ends in the first small block, found with one step;
// a long one is crossed in large blocks, which measured fastest at this size,
// once a large block's worth of middle blocks is crossed, so that a run of a
// few hundred bytes costs no large block; middle blocks then find the stop in
// a large one. Most scans stop at their first byte, which is tested alone
// first.
constexpr std::size_t small_block_size = 32;
constexpr std::size_t middle_block_size = 256;
constexpr std::size_t block_size = 512;

// The bytes that stop each scan. For the block test each also gives a
// weight per byte that exceeds its `threshold` exactly when the byte stops the
// scan, so that a block needs only the largest weight: one vector maximum.
template <LineEnds ends>
struct LineStop {
  static constexpr bool test(unsigned char c) { return is_line_stop(c, ends); }
  static constexpr unsigned char threshold = 0;
  static constexpr unsigned char weight(unsigned char c) { return is_line_stop(c, ends) ? 0xFF : 0; }
#ifdef CHECKERS_AVX2
  static const unsigned char* find_avx2(const unsigned char* p, const unsigned char* end) {
    return vector_blocks::find_line_stop_avx2(p, end, ends);
  }
#endif
};
template <bool keep_cr, LineEnds ends = LineEnds::cr>
struct BlankStop {
  static constexpr bool test(unsigned char c) { return stops_blank_scan(c, keep_cr, ends); }
  // Above the highest blank byte already, or made so.
  static constexpr unsigned char threshold = highest_blank_byte;
  static constexpr unsigned char weight(unsigned char c) {
    return static_cast<unsigned char>(c | (is_end_mark(c) || (keep_cr && is_line_end(c, ends)) ? 0xFF : 0));
  }
#ifdef CHECKERS_AVX2
  static const unsigned char* find_avx2(const unsigned char* p, const unsigned char* end) {
    return vector_blocks::find_blank_stop_avx2(p, end, keep_cr, ends);
  }
#endif
};

template <class Stop>
constexpr bool weights_agree_with_test() {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((Stop::weight(byte) > Stop::threshold) != Stop::test(byte)) return false;
  }
  return true;
}
static_assert(weights_agree_with_test<LineStop<LineEnds::cr>>(), "a block weight disagrees with its byte test");
static_assert(weights_agree_with_test<LineStop<LineEnds::cr_or_lf>>(), "a block weight disagrees with its byte test");
static_assert(weights_agree_with_test<BlankStop<false>>(), "a block weight disagrees with its byte test");
static_assert(weights_agree_with_test<BlankStop<true>>(), "a block weight disagrees with its byte test");
static_assert(weights_agree_with_test<BlankStop<true, LineEnds::cr_or_lf>>(), "a block weight disagrees with its byte test");

// True when a byte of the `size` bytes at p stops the scan. The two halves
// of the block keep a largest weight each: two chains of vector steps that
// run side by side, joined once at the end.
template <class Stop, std::size_t size>
inline bool block_has_stop(const unsigned char* p) {
  constexpr std::size_t half = size / 2;
  static_assert(half * 2 == size, "a block has two halves");
  unsigned char first = 0;
  unsigned char second = 0;
  for (std::size_t i = 0; i < half; ++i) {
    const unsigned char weight = Stop::weight(p[i]);
    const unsigned char other = Stop::weight(p[half + i]);
    first = weight > first ? weight : first;
    second = other > second ? other : second;
  }
  return (first > second ? first : second) > Stop::threshold;
}

// The index of the first byte of the `size` bytes at p that stops the scan,
// or `size` when none does. The index is a byte, and a byte that does not
// stop the scan counts as 0xFF, masked in, not chosen: byte-wide vector steps.
template <class Stop, std::size_t size>
inline std::size_t first_stop_in_block(const unsigned char* p) {
  static_assert(size < 256, "an index must fit in a byte, below 0xFF");
  unsigned char first = 0xFF;
  for (std::size_t i = 0; i < size; ++i) {
    const auto here = static_cast<unsigned char>(byte_places.at[i] | (Stop::test(p[i]) ? 0 : 0xFF));
    first = here < first ? here : first;
  }
  return first == 0xFF ? size : first;
}

// The blocks from p: the first stop in them, or a place before it, within
// the middle block that holds it; or a place past none, where fewer than a
// middle block are left untested.
template <class Stop>
inline const unsigned char* pass_large_blocks(const unsigned char* p, const unsigned char* end, bool avx2) {
#ifdef CHECKERS_AVX2
  if (avx2) return Stop::find_avx2(p, end);
#else
  (void)avx2;
#endif
  const auto left = [&] { return static_cast<std::size_t>(end - p); };
  for (std::size_t crossed = 0; crossed < block_size; crossed += middle_block_size) {
    if (left() < middle_block_size || block_has_stop<Stop, middle_block_size>(p)) return p;
    p += middle_block_size;
  }
  while (left() >= block_size && !block_has_stop<Stop, block_size>(p)) p += block_size;
  while (left() >= middle_block_size && !block_has_stop<Stop, middle_block_size>(p)) p += middle_block_size;
  return p;
}

// The first byte of [p, end) that stops the scan, or `end`.
template <class Stop>
inline const unsigned char* find_stop(const unsigned char* p, const unsigned char* end,
                                      bool avx2 = vector_blocks::avx2_chosen()) {
  const auto left = [&] { return static_cast<std::size_t>(end - p); };
  if (p < end && Stop::test(*p)) return p;
  if (left() >= small_block_size) {
    const std::size_t at = first_stop_in_block<Stop, small_block_size>(p);
    if (at < small_block_size) return p + at;
    p += small_block_size;
  }
  p = pass_large_blocks<Stop>(p, end, avx2);
  while (left() >= small_block_size) {
    const std::size_t at = first_stop_in_block<Stop, small_block_size>(p);
    if (at < small_block_size) return p + at;
    p += small_block_size;
  }
  while (p < end && !Stop::test(*p)) ++p;
  return p;
}

}  // namespace byte_scan

// The first byte of [p, end) that is not a blank byte; when `keep_cr`, a line
// end stops the scan too. A judge's lone LF is a blank byte like any other
// when the scan crosses lines, so only a scan that keeps to its line differs.
inline const unsigned char* skip_blank_bytes(const unsigned char* p, const unsigned char* end, bool keep_cr,
                                             LineEnds ends = LineEnds::cr,
                                             bool avx2 = vector_blocks::avx2_chosen()) {
  using byte_scan::BlankStop;
  if (!keep_cr) return byte_scan::find_stop<BlankStop<false>>(p, end, avx2);
  if (ends == LineEnds::cr_or_lf) return byte_scan::find_stop<BlankStop<true, LineEnds::cr_or_lf>>(p, end, avx2);
  return byte_scan::find_stop<BlankStop<true>>(p, end, avx2);
}

// The line stops are exactly the line end and the end mark, and LF too for a
// judge: the bytes that the C library's search looks for below.
constexpr bool line_stops_are_the_searched_bytes() {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const bool searched = byte == carriage_return_byte || byte == end_mark_byte;
    if (is_line_stop(byte, LineEnds::cr) != searched) return false;
    if (is_line_stop(byte, LineEnds::cr_or_lf) != (searched || byte == line_feed_byte)) return false;
  }
  return true;
}
static_assert(line_stops_are_the_searched_bytes(), "the line stops are not the searched bytes");

namespace byte_scan {

// The first of [p, end) equal to `byte`, or `end`. An empty range is not
// searched: its pointers may be null, which memchr must never be given.
inline const unsigned char* find_byte(const unsigned char* p, const unsigned char* end, unsigned char byte) {
  if (p == end) return end;
  const void* found = std::memchr(p, byte, static_cast<std::size_t>(end - p));
  return found == nullptr ? end : static_cast<const unsigned char*>(found);
}

template <LineEnds ends>
inline const unsigned char* find_line_stop(const unsigned char* p, const unsigned char* end, bool avx2) {
  if (p < end && LineStop<ends>::test(*p)) return p;
  if (static_cast<std::size_t>(end - p) >= small_block_size) {
    const std::size_t at = first_stop_in_block<LineStop<ends>, small_block_size>(p);
    if (at < small_block_size) return p + at;
    p += small_block_size;
  }
#ifdef CHECKERS_AVX2
  if (avx2) {
    p = LineStop<ends>::find_avx2(p, end);
    while (p < end && !LineStop<ends>::test(*p)) ++p;
    return p;
  }
#else
  (void)avx2;
#endif
  const unsigned char* limit = find_byte(p, end, carriage_return_byte);
  if (ends == LineEnds::cr_or_lf) limit = find_byte(p, limit, line_feed_byte);
  return find_byte(p, limit, end_mark_byte);
}

}  // namespace byte_scan

// The first line stop (a line end or the end mark) of [p, end), or `end`. A
// short line ends in the first small block; a longer one is crossed by the
// AVX2 block test, all stop bytes at once, or else searched with the C
// library's byte search, once for each stop byte, which ran faster over long
// lines than the portable block test.
inline const unsigned char* find_line_stop(const unsigned char* p, const unsigned char* end,
                                           LineEnds ends = LineEnds::cr,
                                           bool avx2 = vector_blocks::avx2_chosen()) {
  if (ends == LineEnds::cr_or_lf) return byte_scan::find_line_stop<LineEnds::cr_or_lf>(p, end, avx2);
  return byte_scan::find_line_stop<LineEnds::cr>(p, end, avx2);
}
