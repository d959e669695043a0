// Appending to an existing file: the cut at a 0x1A among its last bytes,
// under the file's lock, then the handle open for writing at its end.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "byte_class.h"
#include "file_lock.h"
#include "host_error.h"
#include "io_status.h"
#include "matched_open.h"
#include "text_file.h"

namespace {

constexpr std::size_t append_tail_length = 128;

// Cuts a disk file just before the first 0x1A among its last 128 bytes.
bool cut_at_end_mark(int descriptor, off_t size) {
  const off_t start = size > static_cast<off_t>(append_tail_length) ? size - static_cast<off_t>(append_tail_length) : 0;
  unsigned char tail[append_tail_length];
  std::size_t length = 0;
  const auto wanted = static_cast<std::size_t>(size - start);
  while (length < wanted) {
    const ssize_t got = pread(descriptor, tail + length, wanted - length, start + static_cast<off_t>(length));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      set_io_status(host_failure_code(errno));
      return false;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  const unsigned char* mark = std::find_if(tail, tail + length, is_end_mark);
  if (mark == tail + length) return true;
  const off_t cut = start + (mark - tail);
  if (ftruncate(descriptor, cut) != 0) {
    set_io_status(host_failure_code(errno));
    return false;
  }
  return true;
}

// Opened without blocking so that a FIFO cannot stall the run; writes block
// again once the file is known to be one that may be written.
void clear_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

void append(TextFile& file) {
  if (!file.prepare_open()) return;
  const int descriptor = open_matching(file.name(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return;
  struct stat info{};
  if (fstat(descriptor, &info) != 0) {
    set_io_status(host_failure_code(errno));
    ::close(descriptor);
    return;
  }
  // A FIFO would swallow the lines, a block device is no place for them.
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
    set_io_status(code_access_denied);
    ::close(descriptor);
    return;
  }
  clear_non_blocking(descriptor);
  if (S_ISREG(info.st_mode)) {
    if (!lock_file(descriptor)) {
      set_io_status(code_access_denied);
      ::close(descriptor);
      return;
    }
    const off_t size = lseek(descriptor, 0, SEEK_END);
    const bool cut = size >= 0 && cut_at_end_mark(descriptor, size);
    if (size < 0) set_io_status(host_failure_code(errno));
    unlock_file(descriptor);
    if (!cut) {
      ::close(descriptor);
      return;
    }
  }
  // A device too gets its text at the close, in one write after the other
  // result file's, so that its line never arrives in pieces or alone.
  file.adopt(descriptor, FileMode::writing, false);
  file.identify(info);
}
