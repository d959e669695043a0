#include "text/file_lock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

long long monotonic_nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

void pause_for(long long nanoseconds) {
  timespec pause{static_cast<time_t>(nanoseconds / 1'000'000'000LL), static_cast<long>(nanoseconds % 1'000'000'000LL)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// A file system without locks (NFS without its lock service, some FUSE file
// systems); any other failure is no lock taken.
bool cannot_lock_here(int error_number) {
  return error_number == ENOLCK || error_number == ENOSYS || error_number == EOPNOTSUPP || error_number == EINVAL;
}

}  // namespace

// Polls instead of blocking, so that no signal or timer is needed for the
// bound; the pause grows from 1 ms to 20 ms, as locks are held for a moment.
bool lock_file(int descriptor) {
  constexpr long long bound = static_cast<long long>(lock_wait_seconds) * 1'000'000'000LL;
  const long long start = monotonic_nanoseconds();
  long long pause = 1'000'000;
  for (;;) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return cannot_lock_here(errno);
    if (monotonic_nanoseconds() - start >= bound) return false;
    pause_for(pause);
    pause = std::min(pause * 2, 20'000'000LL);
  }
}

void unlock_file(int descriptor) { flock(descriptor, LOCK_UN); }
