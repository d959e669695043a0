#pragma once

#include <cstddef>
#include <string>

#include "deadline.h"

// Line ends as the checkers read them: CR ends a line and LF is a blank byte,
// so a file written with LF alone would reach them as one long line. The copy
// turns every LF that does not follow a CR into CR LF; a CR LF pair, a CR
// alone and every other byte pass unchanged, so a file that already uses CR
// LF is copied byte for byte.

// Copies `from` to `to` from their current positions to the end of `from`, in
// large blocks and in constant memory, converting line ends when `convert` is
// set. A source that has not ended by the deadline (a pipe held open, an
// endless device) is a failure. Returns why it failed ("read: ..." or
// "write: ..."), or "" on success.
std::string copy_text(int from, int to, bool convert, const Deadline& deadline);

// True when the first block of the regular file open on `from` holds an LF
// that does not follow a CR; read without moving the file's position.
bool first_block_has_lone_line_feed(int from);

// What scanning a file for an LF that does not follow a CR found.
struct LineFeedScan {
  bool found = false;          // such an LF was met (the scan stopped there)
  bool past_deadline = false;  // a block came in after the deadline
  int error = 0;               // a read failed: the host's error number
};

// Reads `from` to its end block by block, from its current position, and
// stops at the first LF that does not follow a CR, or at a failure.
LineFeedScan scan_for_lone_line_feed(int from, const Deadline& deadline);

// The block size of reads and writes over judge files.
inline constexpr std::size_t text_block_size = std::size_t{1} << 18;
