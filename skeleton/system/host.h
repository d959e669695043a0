#pragma once

#include <cstddef>

// Writing every byte to a descriptor, which may be a pipe whose reader is slow
// or never reads again: a full pipe, socket or device, blocking or not, is
// waited for, but never without a bound.

constexpr int full_wait_seconds = 30;
constexpr int full_wait_milliseconds = full_wait_seconds * 1000;

// Writes the `length` bytes at `data`; 0, or the host's error number (EIO for
// a write that stored nothing, EAGAIN when the descriptor stayed full for
// `wait` milliseconds in all; with 0 it is only looked at). `done` tells how
// many bytes went out. A descriptor that is not a regular file is written only
// once poll says it can take more, and at most PIPE_BUF bytes at a time, which
// a pipe with room takes whole without blocking. Where poll cannot be used (an
// open-files limit of 0), the write is tried at once: a non-blocking
// descriptor that is full is tried again within the bound, and a blocking one
// is written under a timer that ends the write at the bound.
int write_out(int descriptor, const unsigned char* data, std::size_t length, std::size_t& done,
              int wait = full_wait_milliseconds);

