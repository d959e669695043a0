#pragma once

#include <cstddef>

#include "reading/byte_class.h"
#include "status/io_status.h"
#include "reading/reading.h"
#include "text/text_file.h"

// Passing a run of lines that two files hold alike, for a check that reads
// both line by line (skip blanks, read the line, skip its line end) and
// compares them.

namespace equal_lines {

constexpr std::size_t block_size = 32;

// True when a byte pair of the block differs, or is the end mark, or is one
// that `Barred` keeps from passing. One vector step, like the blank scan.
template <class Barred>
inline bool block_stops_run(const unsigned char* a, const unsigned char* b) {
  unsigned char stop = 0;
  for (std::size_t i = 0; i < block_size; ++i) {
    stop |= static_cast<unsigned char>(a[i] != b[i] || is_end_mark(a[i]) || Barred::test(a[i]));
  }
  return stop != 0;
}

}  // namespace equal_lines

// Consumes from both files, among the bytes both have buffered, the longest
// run that is the same in both and holds neither the end mark nor a byte that
// `Barred::test` bars, cut back to just after its last line end. Called where
// both files are just past a line end (or at their start), it passes only
// whole lines, each equal in both and the same after any change the check
// makes to barred bytes: reading them one by one would give the same lines in
// the same places, and leave both files where this leaves them (a LF after the
// last line end is a blank byte the next blank scan skips). Reads nothing from
// the files and does nothing while a code is pending.
template <class Barred>
void skip_equal_lines(TextFile& a, TextFile& b) {
  if (io_pending() || a.mode() != FileMode::reading || b.mode() != FileMode::reading) return;
  const unsigned char* const pa = a.begin_unread();
  const unsigned char* const pb = b.begin_unread();
  const auto buffered_a = static_cast<std::size_t>(a.end_unread() - pa);
  const auto buffered_b = static_cast<std::size_t>(b.end_unread() - pb);
  const std::size_t buffered = buffered_a < buffered_b ? buffered_a : buffered_b;
  std::size_t run = 0;
  while (buffered - run >= equal_lines::block_size && !equal_lines::block_stops_run<Barred>(pa + run, pb + run)) {
    run += equal_lines::block_size;
  }
  const LineEnds ends = a.line_ends();
  while (run > 0 && !is_line_end(pa[run - 1], ends)) --run;
  a.consume(run);
  b.consume(run);
}
