/*
 * Writes a run of bytes to a descriptor within one time limit, measured on the monotonic clock
 * from the start of the call, not from the last progress. Anything but a regular file is polled
 * before each piece. The result is 0 or an errno value, and `done` counts the bytes written in
 * either case.
 */
#include "descriptor_write.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace {

int elapsed_milliseconds(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000);
}

// Waits until the descriptor can take more, at most `wait` milliseconds after
// `start` (with 0, only looks); false when it never could.
bool wait_until_writable(int descriptor, const timespec& start, int wait) {
  for (;;) {
    // Worked out anew on each turn, so a poll interrupted by a signal does not restart the wait:
    // with `wait` 500 and 200 gone, 300 are left.
    const int left = std::max(wait - elapsed_milliseconds(start), 0);
    pollfd target{descriptor, POLLOUT, 0};
    const int ready = poll(&target, 1, left);
    if (ready > 0) return true;
    if (ready == 0 && left == 0) return false;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool is_regular_file(int descriptor) {
  struct stat info{};
  return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int write_out(int descriptor, const unsigned char* data, std::size_t length, std::size_t& done, int wait) {
  done = 0;
  const bool may_block = !is_regular_file(descriptor);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (done < length) {
    if (may_block && !wait_until_writable(descriptor, start, wait)) return EAGAIN;
    // A pipe that polls writable has room for PIPE_BUF bytes, so a longer piece could block past
    // the limit.
    const std::size_t chunk = may_block ? std::min<std::size_t>(length - done, PIPE_BUF) : length - done;
    const ssize_t written = ::write(descriptor, data + done, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_until_writable(descriptor, start, wait)) continue;
      return EAGAIN;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}
