#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A broken property traps, so that libFuzzer keeps the input that broke it.
inline void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Writes `size` bytes as the whole content of the file `name`.
inline void write_whole_file(const std::string& name, const uint8_t* data, std::size_t size) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  require(fd >= 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = write(fd, data + done, size - done);
    require(wrote > 0);
    done += static_cast<std::size_t>(wrote);
  }
  close(fd);
}
