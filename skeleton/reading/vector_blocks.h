#pragma once

#include <cstddef>
#include <cstdint>

#include "reading/byte_class.h"
#include "text/read_rules.h"

// The block tests in AVX2 (avx2_blocks.cpp), beside the portable ones of
// byte_scan.h and equal_lines.h. The build defines CHECKERS_AVX2 only for an
// x86-64 target whose C library records the CPU's features; the single
// sources and every other build keep the portable tests alone. The same
// program runs on any x86-64: the AVX2 form is taken only where the C library
// says that AVX2 may be used, and its tunables can say it may not
// (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2), which forces the portable form.

namespace vector_blocks {

// What a block of 32 byte pairs of two files holds, one bit per byte: where
// the run of alike lines stops (the pair differs once the output's folded
// letter is lowered, or the output's byte is the end mark), where the
// output holds a folded letter, and where it holds a line end.
struct PairMasks {
  std::uint32_t stops;
  std::uint32_t folded;
  std::uint32_t line_ends;
};

// The letters a check takes in either case and counts in upper case: upper
// case letters, lowered by setting their case bit (0x20).
struct FoldedLetters {
  unsigned char first;
  unsigned char second;
};

// The letters the AVX2 pass takes: upper case below 0x80, whose low four bits
// differ from each other's and from the end mark's, as X and O do. It
// tells them and the end mark apart by those bits; other letters take the
// portable pass.
constexpr bool avx2_takes(FoldedLetters letters) {
  return letters.first < 0x80 && letters.second < 0x80 && (letters.first & 0x20) == 0 &&
         (letters.second & 0x20) == 0 && (letters.first & 15) != (letters.second & 15) &&
         (letters.first & 15) != (end_mark_byte & 15) && (letters.second & 15) != (end_mark_byte & 15);
}

// What a pass over alike lines leaves: the bytes passed (whole lines) and the
// folded letters met in them.
struct PassedLines {
  std::size_t bytes;
  std::size_t folded;
};

// Whether a pass over alike lines counts the folded letters, each among the
// first 255 bytes of its line as the line-by-line check counts them, or only
// lowers them: once the penalty they cost has saturated, a letter more changes
// nothing, and neither the letters nor the lines' lengths need watching.
enum class LetterCount { counted, saturated };

#ifdef CHECKERS_AVX2
// True when the C library lets AVX2 (and POPCNT) be used; read once, as the
// program starts, from its record of the CPU: no probe of our own.
extern const bool avx2_usable;

// The first byte of [p, end) that stops a blank scan (byte_class.h's rules),
// tested in blocks of 32; where none does, the start of the tail of fewer than
// 32 bytes that is left untested.
const unsigned char* find_blank_stop_avx2(const unsigned char* p, const unsigned char* end, bool keep_cr,
                                          LineEnds ends);
// The same for a line stop: a line end or the end mark.
const unsigned char* find_line_stop_avx2(const unsigned char* p, const unsigned char* end, LineEnds ends);
// The masks of the 32 byte pairs at a and b.
PairMasks pair_masks_avx2(const unsigned char* a, const unsigned char* b, FoldedLetters letters, LineEnds ends);
// The whole lines alike in a and b among their first `size` bytes, from
// their start: equal_lines.h's pass, its blocks tested in AVX2, for letters
// it takes (avx2_takes).
PassedLines pass_alike_lines_avx2(const unsigned char* a, const unsigned char* b, std::size_t size,
                                  FoldedLetters letters, LineEnds ends, LetterCount count);
#endif

// Whether the scans take their AVX2 blocks: never in a build without them.
inline bool avx2_chosen() {
#ifdef CHECKERS_AVX2
  return avx2_usable;
#else
  return false;
#endif
}

}  // namespace vector_blocks
