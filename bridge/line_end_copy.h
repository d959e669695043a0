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

// Tells, block by block, whether a file holds an LF that does not follow a CR,
// that is whether the copy would change it.
class LoneLineFeedScan {
 public:
  // Takes the next `size` bytes of the file; true once such an LF was met.
  bool feed(const unsigned char* bytes, std::size_t size);
  bool found() const { return found_; }

 private:
  bool after_cr_ = false;
  bool found_ = false;
};

// Reads the next block of `from` into the copy's buffer and points `block` at
// it; returns its size, 0 at the end, or -1 with errno set. The block stays
// valid until the next read or copy.
long read_text_block(int from, const unsigned char** block);

// The block size of reads and writes over judge files.
inline constexpr std::size_t text_block_size = std::size_t{1} << 18;
