#include "system/host.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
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

void pause_milliseconds(int milliseconds) {
  timespec pause{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

enum class Room { some, none, unknown };

// Whether the descriptor can take more, waiting at most `wait` milliseconds
// after `start` (with 0, only looks). `unknown` when poll cannot be used: it
// needs a descriptor's worth of the open-files limit, and under a limit of 0
// it refuses (EINVAL) whatever the descriptor.
Room wait_until_writable(int descriptor, const timespec& start, int wait) {
  for (;;) {
    const int left = std::max(wait - elapsed_milliseconds(start), 0);
    pollfd target{descriptor, POLLOUT, 0};
    const int ready = poll(&target, 1, left);
    if (ready > 0) return Room::some;
    if (ready == 0 && left == 0) return Room::none;
    if (ready < 0 && errno == EINVAL) return Room::unknown;
    if (ready < 0 && errno != EINTR) return Room::none;
  }
}

// Without poll, a descriptor that said it is full is tried again after a
// pause, until the bound has passed.
bool pause_within_bound(const timespec& start, int wait) {
  const int left = wait - elapsed_milliseconds(start);
  if (left <= 0) return false;
  pause_milliseconds(std::min(left, 10));
  return true;
}

extern "C" void on_write_timer(int) {}

// Without poll, a blocking descriptor that is full would hold the write for as
// long as its reader pleases: the write is made under a timer whose signal
// ends it, first at the bound and then every few milliseconds, so that a
// signal that comes just before the write starts cannot leave it waiting. A
// timer the run already has (a judge's time bound) is a bound of its own and
// is left alone, and so is the caller's handling of SIGALRM once the write is
// done.
ssize_t write_under_timer(int descriptor, const unsigned char* data, std::size_t length, const timespec& start,
                          int wait) {
  itimerval running{};
  if (getitimer(ITIMER_REAL, &running) != 0 || running.it_value.tv_sec != 0 || running.it_value.tv_usec != 0)
    return ::write(descriptor, data, length);
  struct sigaction quiet{};
  quiet.sa_handler = on_write_timer;  // no SA_RESTART: the write returns
  sigemptyset(&quiet.sa_mask);
  struct sigaction saved{};
  sigaction(SIGALRM, &quiet, &saved);
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  sigset_t saved_mask;
  sigprocmask(SIG_UNBLOCK, &alarm_only, &saved_mask);
  const int left = std::max(wait - elapsed_milliseconds(start), 1);
  const itimerval bound{{0, 10'000}, {left / 1000, static_cast<long>(left % 1000) * 1000L}};
  setitimer(ITIMER_REAL, &bound, nullptr);
  const ssize_t written = ::write(descriptor, data, length);
  const int write_error = errno;
  const itimerval stopped{};
  setitimer(ITIMER_REAL, &stopped, nullptr);
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  sigaction(SIGALRM, &saved, nullptr);
  errno = write_error;
  return written;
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
    // Where poll cannot look, the write is tried as it stands, under a timer.
    const Room room = may_block ? wait_until_writable(descriptor, start, wait) : Room::some;
    if (room == Room::none) return EAGAIN;
    const std::size_t chunk = may_block ? std::min<std::size_t>(length - done, PIPE_BUF) : length - done;
    const ssize_t written = room == Room::unknown ? write_under_timer(descriptor, data + done, chunk, start, wait)
                                                  : ::write(descriptor, data + done, chunk);
    if (written < 0 && errno == EINTR && room == Room::unknown && elapsed_milliseconds(start) >= wait) return EAGAIN;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Room again = wait_until_writable(descriptor, start, wait);
      if (again == Room::some || (again == Room::unknown && pause_within_bound(start, wait))) continue;
      return EAGAIN;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

