// The host's calls on POSIX systems (host.h). The judges' single sources hold
// this file and host_windows.cpp, each kept whole for its own system.
#include "system/host.h"

#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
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


int open_for_reading(const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }

int create_for_writing(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

long read_bytes(int descriptor, unsigned char* into, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(descriptor, into, count);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

int close_descriptor(int descriptor) { return ::close(descriptor) == 0 ? 0 : errno; }

FileFacts file_facts(int descriptor) {
  struct stat info{};
  if (fstat(descriptor, &info) != 0) return {errno, FileKind::other, false, 0, 0};
  const FileKind kind = S_ISREG(info.st_mode)   ? FileKind::regular
                        : S_ISDIR(info.st_mode) ? FileKind::folder
                        : S_ISCHR(info.st_mode) ? FileKind::character_device
                                                : FileKind::other;
  return {0, kind, true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool names_one_file(const char* one, const char* other) {
  struct stat first{};
  struct stat second{};
  return stat(one, &first) == 0 && stat(other, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

// Opens /dev/null on a closed descriptor; 0 or the host's error number.
int fill_with_null(int descriptor) {
  const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
  if (opened < 0) return errno;
  if (opened == descriptor) return 0;
  const int error = dup2(opened, descriptor) == descriptor ? 0 : errno;
  close(opened);
  return error;
}

std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

int prepare_standard_descriptors() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    const int error = fill_with_null(descriptor);
    if (error != 0) return error;
  }
  return 0;
}

// /dev/null is the one file DMOJ lets a checker write. The pipe's reading end
// stays open, unread, so that a write there never fails.
std::string discard_standard_output() {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    const bool placed = dup2(null, STDOUT_FILENO) == STDOUT_FILENO;
    close(null);
    if (placed) return "";
  }
  int screen[2];
  if (pipe(screen) != 0) return failure("cannot make a pipe for the check's screen");
  if (dup2(screen[1], STDOUT_FILENO) < 0) return failure("cannot place the check's screen");
  close(screen[1]);
  fcntl(screen[0], F_SETFD, FD_CLOEXEC);
  return "";
}

#endif
