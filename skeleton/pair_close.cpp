// Closing the two result files as one: both lines or neither.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <utility>

#include "file_lock.h"
#include "host_error.h"
#include "io_status.h"
#include "signal_hold.h"
#include "take_back.h"
#include "text_file.h"

namespace {

// A descriptor, the file it is, and whether this run takes its lock.
struct Held {
  int descriptor;
  bool locks;
  std::uint64_t device;
  std::uint64_t inode;
};

bool comes_before(const Held& a, const Held& b) {
  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

// Both locks, in the order of the files' identity (device, then inode), not
// of their roles: every run takes them in one order, whatever links join its
// folder to another's, so that no two runs wait on each other.
bool lock_both(Held first, Held second) {
  if (comes_before(second, first)) std::swap(first, second);
  if (first.locks && !lock_file(first.descriptor)) return false;
  if (!second.locks || lock_file(second.descriptor)) return true;
  if (first.locks) unlock_file(first.descriptor);
  return false;
}

void unlock_both(Held first, Held second) {
  if (second.locks) unlock_file(second.descriptor);
  if (first.locks) unlock_file(first.descriptor);
}

// Whether `length` more bytes fit in the file as far as the host tells
// beforehand: the file-size limit, and the free space of its file system
// (beyond the room left in its last block, a block more for the file's own
// bookkeeping). An append-only file is written only once they do.
bool fits(int descriptor, std::size_t length) {
  struct stat info{};
  if (fstat(descriptor, &info) != 0) return false;
  const auto size = static_cast<unsigned long long>(info.st_size);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size + length > limit.rlim_cur) {
    return false;
  }
  struct statvfs room{};
  if (fstatvfs(descriptor, &room) != 0 || room.f_blocks == 0) return true;
  const unsigned long long block = room.f_frsize > 0 ? room.f_frsize : room.f_bsize;
  const unsigned long long left_in_block = size % block == 0 ? 0 : block - size % block;
  if (length <= left_in_block) return true;
  return static_cast<unsigned long long>(room.f_bavail) * block >= length - left_in_block + block;
}

}  // namespace

TextFile::TakeBack TextFile::take_back_kind() const {
  if (append_only_) return TakeBack::refused;
  return locks_ ? TakeBack::possible : TakeBack::gone_to_device;
}

void close_pair(TextFile& first, TextFile& second) {
  if (first.mode_ != FileMode::writing || second.mode_ != FileMode::writing) {
    close(first);
    close(second);
    return;
  }
  // The file that can take its line back is written first; one that cannot
  // goes last, its line written only once the other file holds its own. A
  // device takes no lock, so this order never crosses another run's.
  if (second.take_back_kind() < first.take_back_kind()) {
    close_pair(second, first);
    return;
  }
  // The second's lock is not taken again when it is the first file under
  // another name: a run must never wait on itself.
  const Held first_held{first.descriptor_, first.locks_, first.device_, first.inode_};
  const Held second_held{second.descriptor_, second.locks_ && !same_file(first, second), second.device_,
                         second.inode_};
  if (!lock_both(first_held, second_held)) {
    set_io_status(code_access_denied);
    first.finish_close(false);
    second.finish_close(false);
    return;
  }
  const bool written = write_pair(first, second);
  unlock_both(first_held, second_held);
  first.end_ = 0;
  second.end_ = 0;
  first.finish_close(written);
  second.finish_close(written);
}

// Under both locks: the first's text, then the second's, or neither.
bool write_pair(TextFile& first, TextFile& second) {
  // Two files that both keep what they are given cannot be kept alike: refused
  // before either gets a byte.
  if (first.take_back_kind() == TextFile::TakeBack::refused) {
    set_io_status(code_access_denied);
    return false;
  }
  const SignalHold hold;
  if (second.take_back_kind() == TextFile::TakeBack::refused && !fits(second.descriptor_, second.end_)) {
    set_io_status(write_failure_code());
    return false;
  }
  if (!write_taking_back_a_cut(first.descriptor_, first.buffer_, first.end_)) return false;
  if (write_taking_back_a_cut(second.descriptor_, second.buffer_, second.end_)) return true;
  if (!take_back(first.descriptor_, first.end_)) set_io_status(code_result_files_disagree);
  return false;
}
