#include "line_end_copy.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "descriptor_write.h"
#include "host_calls.h"

namespace {

// The first LF of [begin, end) that does not follow a CR, or end. `after_cr`
// tells whether the byte before `begin` was a CR. Whole 256-byte steps go
// first: a plain fixed-size loop the compiler turns into vector code.
const unsigned char* find_lone_line_feed(const unsigned char* begin, const unsigned char* end, bool after_cr) {
  if (begin == end) return end;
  if (*begin == '\n' && !after_cr) return begin;
  const unsigned char* at = begin + 1;
  constexpr std::ptrdiff_t step = 256;
  while (end - at >= step) {
    unsigned char hit = 0;
    for (std::ptrdiff_t i = 0; i < step; ++i) hit |= static_cast<unsigned char>((at[i] == '\n') & (at[i - 1] != '\r'));
    if (hit != 0) break;
    at += step;
  }
  for (; at < end; ++at) {
    if (*at == '\n' && at[-1] != '\r') return at;
  }
  return end;
}

// False with errno set when `to` cannot take every byte.
bool write_block(int to, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  const int error = write_out(to, bytes, size, done);
  errno = error;
  return error == 0;
}

// Converts `size` bytes of `in` into `out` (room for twice as many); returns
// the converted size.
std::size_t convert_block(const unsigned char* in, std::size_t size, bool after_cr, unsigned char* out) {
  const unsigned char* at = in;
  const unsigned char* end = in + size;
  unsigned char* put = out;
  for (;;) {
    const unsigned char* lone = find_lone_line_feed(at, end, at == in ? after_cr : at[-1] == '\r');
    std::memcpy(put, at, static_cast<std::size_t>(lone - at));
    put += lone - at;
    if (lone == end) return static_cast<std::size_t>(put - out);
    *put++ = '\r';
    *put++ = '\n';
    at = lone + 1;
  }
}

alignas(4096) unsigned char in_block[text_block_size];
alignas(4096) unsigned char out_block[2 * text_block_size];

// Waits until `from` has bytes or its end to give, at most until the deadline;
// false once the deadline has passed. A pipe whose writer neither writes nor
// closes waits here; a regular file or a device is ready at once.
bool wait_readable(int from, const Deadline& deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.at - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{from, POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    // A failed poll leaves the read to report the fault.
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
  }
}

}  // namespace

std::string copy_text(int from, int to, bool convert, const Deadline& deadline) {
  bool after_cr = false;
  for (;;) {
    if (!wait_readable(from, deadline)) return "read: the time bound passed before its end";
    const ssize_t got = read_some(from, in_block, text_block_size);
    if (got < 0) return system_failure("read");
    if (got == 0) return "";
    const auto size = static_cast<std::size_t>(got);
    // A block that needs no change is written as it was read.
    const bool unchanged = !convert || find_lone_line_feed(in_block, in_block + size, after_cr) == in_block + size;
    const bool written = unchanged ? write_block(to, in_block, size)
                                   : write_block(to, out_block, convert_block(in_block, size, after_cr, out_block));
    if (!written) return system_failure("write");
    after_cr = in_block[size - 1] == '\r';
  }
}

bool first_block_has_lone_line_feed(int from) {
  ssize_t got = 0;
  do {
    got = pread(from, in_block, text_block_size, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  const unsigned char* end = in_block + got;
  return find_lone_line_feed(in_block, end, false) != end;
}

LineFeedScan scan_for_lone_line_feed(int from, const Deadline& deadline) {
  LineFeedScan scan;
  bool after_cr = false;
  for (;;) {
    const ssize_t got = read_some(from, in_block, text_block_size);
    if (got == 0) return scan;
    if (got < 0) {
      scan.error = errno;
      return scan;
    }
    if (deadline.passed()) {
      scan.past_deadline = true;
      return scan;
    }
    const unsigned char* end = in_block + got;
    if (find_lone_line_feed(in_block, end, after_cr) != end) {
      scan.found = true;
      return scan;
    }
    after_cr = end[-1] == '\r';
  }
}
