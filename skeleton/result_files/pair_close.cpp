// Closing the two result files as one: both lines or neither.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <utility>

#include "text/file_lock.h"
#include "status/host_error.h"
#include "status/io_status.h"
#include "result_files/result_file.h"
#include "text/signal_hold.h"
#include "text/take_back.h"

namespace {

// What taking a line back from the file can do, in the order in which the
// pair's close writes them: a disk file takes it back, a device has passed it
// on already, an append-only file keeps any part of it.
enum class TakeBack { possible, gone_to_device, refused };

TakeBack take_back_kind(const TextFile& file) {
  if (file.append_only()) return TakeBack::refused;
  return file.locks() ? TakeBack::possible : TakeBack::gone_to_device;
}

// A descriptor, the file it is, and whether this run takes its lock.
struct Held {
  int descriptor;
  bool locks;
  std::uint64_t device;
  std::uint64_t inode;
};

Held held(const TextFile& file, bool locks) {
  const FileIdentity identity = file.identity();
  return {file.held_text().descriptor, locks, identity.device, identity.inode};
}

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

// Under both locks: the first's text, then the second's, or neither.
bool write_pair(const TextFile& first, const TextFile& second) {
  // Two files that both keep what they are given cannot be kept alike: refused
  // before either gets a byte.
  if (take_back_kind(first) == TakeBack::refused) {
    set_io_status(code_access_denied);
    return false;
  }
  const SignalHold hold;
  const TextFile::HeldText first_text = first.held_text();
  const TextFile::HeldText second_text = second.held_text();
  if (take_back_kind(second) == TakeBack::refused && !fits(second_text.descriptor, second_text.length)) {
    set_io_status(write_failure_code());
    return false;
  }
  if (!write_taking_back_a_cut(first_text.descriptor, first_text.bytes, first_text.length)) return false;
  if (write_taking_back_a_cut(second_text.descriptor, second_text.bytes, second_text.length)) return true;
  if (!take_back(first_text.descriptor, first_text.length)) set_io_status(code_result_files_disagree);
  return false;
}

}  // namespace

void close_pair(TextFile& first, TextFile& second) {
  if (first.mode() != FileMode::writing || second.mode() != FileMode::writing) {
    close(first);
    close(second);
    return;
  }
  // The file that can take its line back is written first; one that cannot
  // goes last, its line written only once the other file holds its own. A
  // device takes no lock, so this order never crosses another run's.
  if (take_back_kind(second) < take_back_kind(first)) {
    close_pair(second, first);
    return;
  }
  // The second's lock is not taken again when it is the first file under
  // another name: a run must never wait on itself.
  const Held first_held = held(first, first.locks());
  const Held second_held = held(second, second.locks() && !same_file(first, second));
  if (!lock_both(first_held, second_held)) {
    set_io_status(code_access_denied);
    first.finish_close(false);
    second.finish_close(false);
    return;
  }
  const bool written = write_pair(first, second);
  unlock_both(first_held, second_held);
  first.finish_close(written);
  second.finish_close(written);
}
