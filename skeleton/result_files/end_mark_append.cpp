// Appending to an existing file: the cut at a 0x1A among its last bytes,
// under the file's lock, then the handle open for writing at its end.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "reading/byte_class.h"
#include "text/file_lock.h"
#include "status/host_error.h"
#include "status/io_status.h"
#include "text/matched_open.h"
#include "result_files/result_file.h"

namespace {

constexpr std::size_t append_tail_length = 128;

// Reads the bytes of the file from `start` to its end, at most
// append_tail_length of them; -1 with errno set on failure.
ssize_t read_tail(int descriptor, off_t start, std::size_t wanted, unsigned char* tail) {
  std::size_t length = 0;
  while (length < wanted) {
    const ssize_t got = pread(descriptor, tail + length, wanted - length, start + static_cast<off_t>(length));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(length);
}

// Opened without blocking so that a FIFO cannot stall the run; writes block
// again once the file is known to be one that may be written.
void clear_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

// What keeps the opened file from being appended to: 0 when nothing does, the
// file then cut at its end mark.
int16_t append_refusal(int descriptor, struct stat& info) {
  if (fstat(descriptor, &info) != 0) return host_failure_code(errno);
  // A FIFO would swallow the lines, a block device is no place for them.
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return code_access_denied;
  clear_non_blocking(descriptor);
  if (S_ISCHR(info.st_mode)) return 0;
  if (!lock_file(descriptor)) return code_access_denied;
  const int16_t cut = cut_at_end_mark(descriptor);
  unlock_file(descriptor);
  return cut;
}

}  // namespace

int16_t cut_at_end_mark(int descriptor) {
  const off_t size = lseek(descriptor, 0, SEEK_END);
  if (size < 0) return host_failure_code(errno);
  const off_t start = std::max<off_t>(size - static_cast<off_t>(append_tail_length), 0);
  unsigned char tail[append_tail_length];
  const ssize_t length = read_tail(descriptor, start, static_cast<std::size_t>(size - start), tail);
  if (length < 0) return host_failure_code(errno);
  const unsigned char* mark = std::find_if(tail, tail + length, is_end_mark);
  if (mark == tail + length) return 0;
  if (ftruncate(descriptor, start + (mark - tail)) != 0) return host_failure_code(errno);
  return 0;
}

void append(TextFile& file) {
  if (!file.start_open()) return;
  const int descriptor = open_matching(file.name(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY).descriptor;
  if (descriptor < 0) return;
  struct stat info{};
  const int16_t refusal = append_refusal(descriptor, info);
  if (refusal != 0) {
    set_io_status(refusal);
    ::close(descriptor);
    return;
  }
  // A device too gets its text at the close, in one write after the other
  // result file's, so that its line never arrives in pieces or alone.
  file.adopt(descriptor, FileMode::writing, info);
}
