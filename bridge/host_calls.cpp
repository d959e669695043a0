/*
 * Turns failed host calls into readable reasons and retries interrupted reads.
 */
#include "host_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string system_failure(const std::string& what) { return system_failure(what, errno); }

std::string system_failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

ssize_t read_some(int from, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(from, buffer, size);
    // A short count, or 0 at end of file, is returned as is.
    if (got >= 0 || errno != EINTR) return got;
  }
}
