#include "result_files/result_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "reading/byte_class.h"
#include "status/io_status.h"
#include "text/short_text.h"
#include "text/file_lock.h"
#include "text/name_match.h"
#include "text/signal_hold.h"
#include "text/descriptor_write.h"

namespace {

// A file the host lets grow but never shrink (chattr +a) cannot take a line
// back. A file system that keeps no such flags has none.
bool never_shrinks(int descriptor) {
  int flags = 0;
  return ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// A disk file's text goes out under its lock; a write that the host stops
// part-way is taken back.
bool write_held_text(int descriptor, const unsigned char* bytes, std::size_t length, bool disk_file) {
  if (length == 0 || !disk_file) return write_taking_back_a_cut(descriptor, bytes, length);
  if (!lock_file(descriptor)) {
    set_io_status(code_access_denied);
    return false;
  }
  const bool written = write_taking_back_a_cut(descriptor, bytes, length);
  unlock_file(descriptor);
  return written;
}

// How a result file's handle passes its text on (PassOnHeld, text_file.h).
bool pass_on_result_text(int descriptor, const unsigned char* bytes, std::size_t length, bool disk_file,
                         bool closing) {
  if (!closing) return write_held_text(descriptor, bytes, length, disk_file);
  const SignalHold hold;  // the text and its taking back are one step
  return write_held_text(descriptor, bytes, length, disk_file);
}

}  // namespace

// What the result files need of a handle beyond its public face: opening it
// on a descriptor of their own, the text it holds for the file, what kind of
// file it is, and its end.
class result_files::HandleAccess {
 public:
  static bool start_open(TextFile& file) { return file.start_open(); }
  static void adopt(TextFile& file, int descriptor, const struct stat& info) {
    const FileKind kind = S_ISREG(info.st_mode) ? FileKind::regular
                          : S_ISCHR(info.st_mode) ? FileKind::character_device
                                                  : FileKind::other;
    const FileFacts facts = {0, kind, true, static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino)};
    file.adopt(descriptor, FileMode::writing, facts, {}, pass_on_result_text);
    file.append_only_ = file.disk_file_ && never_shrinks(descriptor);
  }
  struct HeldText {
    int descriptor;
    const unsigned char* bytes;
    std::size_t length;
  };
  static HeldText held_text(const TextFile& file) { return {file.descriptor_, file.buffer_, file.held_}; }
  // A regular file, locked while its text is written, from which a line can
  // be taken back; anything else taken is a character device.
  static bool is_disk_file(const TextFile& file) { return file.disk_file_; }
  // A disk file that the host never lets shrink.
  static bool is_append_only(const TextFile& file) { return file.append_only_; }
  static void finish_close(TextFile& file, bool report_failure) { file.finish_close(report_failure); }
};

namespace {

using Handle = result_files::HandleAccess;

}  // namespace

//===----------------------------------------------------------------------===//
// Appending to an existing file: the cut at a 0x1A among its last bytes,
// under the file's lock, then the handle open for writing at its end.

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
  if (!Handle::start_open(file)) return;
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
  Handle::adopt(file, descriptor, info);
}

//===----------------------------------------------------------------------===//
// Creating a file that holds its first text from the moment its name appears.

namespace {

constexpr int max_link_hops = 40;

// A path held in place, NUL-terminated for the host's calls.
struct PathText {
  char text[max_path_length + 1] = {};
  std::size_t length = 0;

  // False when the piece does not fit.
  bool append(TextView piece) {
    if (piece.size() > max_path_length - length) return false;
    if (piece.empty()) return true;  // an empty view may have no bytes to point at
    std::memcpy(text + length, piece.data(), piece.size());
    length += piece.size();
    text[length] = '\0';
    return true;
  }
  TextView view() const { return {text, length}; }
};

TextView directory_of(TextView name) {
  const auto slash = name.find_last_of('/');
  return slash == TextView::npos ? TextView() : name.substr(0, slash + 1);
}

// The name, in the same directory, under which a new file is first written:
// ".~", the base name, "." and the process id.
PathText temporary_name_for(TextView name) {
  const TextView directory = directory_of(name);
  const DecimalText pid(static_cast<int32_t>(getpid()));
  PathText temporary;
  for (const TextView piece : {directory, TextView(".~"), name.substr(directory.size()),
                                       TextView("."), pid.view()}) {
    temporary.append(piece);
  }
  return temporary;
}

// The path where a new file of this name must appear: the name itself, or,
// when it is a symbolic link to nothing yet, the end of the chain of links.
// False (3) for a chain that never ends.
// A target too long to hold is 3 as well, as the host's "name too long" is.
bool creation_path(TextView name, PathText& path) {
  path = PathText{};
  path.append(name);
  for (int hop = 0; hop < max_link_hops; ++hop) {
    struct stat info{};
    if (lstat(path.text, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[max_path_length + 1];
    const ssize_t length = readlink(path.text, target, sizeof target);
    if (length <= 0) return true;
    if (static_cast<std::size_t>(length) >= sizeof target) break;
    const TextView next(target, static_cast<std::size_t>(length));
    PathText followed;
    if (next.front() != '/') followed.append(directory_of(path.view()));
    if (!followed.append(next)) break;
    path = followed;
  }
  set_io_status(code_path_not_found);
  return false;
}

// One way of creating a file: `refused` when the file system does not offer
// it (the next way is tried), `failed` with the status set.
enum class Way { created, taken, failed, refused };
struct Attempt {
  Way way;
  int descriptor = -1;
};

// What a way's first text is: the bytes and the path they must appear under.
struct NewFile {
  const PathText& path;
  const unsigned char* text;
  std::size_t length;
};

// A file being made cannot itself be missing: a missing entry is a folder on
// its way (a link into a folder that is not there), so the path is not found.
Attempt failed_with(int error_number) {
  set_io_status(error_number == ENOENT ? code_path_not_found : host_failure_code(error_number));
  return {Way::failed};
}

// The end of a way that gives the file its name: created, the name taken
// (another run created it first), refused by the file system, or failed.
Attempt named(int descriptor, int error_number) {
  if (error_number == 0) return {Way::created, descriptor};
  ::close(descriptor);
  if (error_number == EEXIST) return {Way::taken};
  const bool refused = error_number == ENOENT || error_number == EPERM || error_number == EOPNOTSUPP ||
                       error_number == EXDEV || error_number == EINVAL || error_number == ENOSYS;
  return refused ? Attempt{Way::refused} : failed_with(error_number);
}

// A file without a name in the target's directory, holding the text.
int unnamed_file_with(const NewFile& file, Attempt& refusal) {
  PathText directory;
  directory.append(directory_of(file.path.view()));
  const int descriptor =
      ::open(directory.length == 0 ? "." : directory.text, O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const bool refused = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    refusal = refused ? Attempt{Way::refused} : failed_with(errno);
    return -1;
  }
  if (write_taking_back_a_cut(descriptor, file.text, file.length)) return descriptor;
  ::close(descriptor);
  refusal = {Way::failed};
  return -1;
}

int link_through_proc(int descriptor, const PathText& path) {
  PathText self;
  self.append("/proc/self/fd/");
  self.append(DecimalText(descriptor).view());
  return linkat(AT_FDCWD, self.text, AT_FDCWD, path.text, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int link_from_descriptor(int descriptor, const PathText& path) {
  return linkat(descriptor, "", AT_FDCWD, path.text, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// The text goes into a file without a name, which then appears under its name
// with the text in it; a run killed before that leaves nothing behind.
Attempt create_unnamed(const NewFile& file, int (*give_name)(int, const PathText&)) {
  Attempt refusal{Way::refused};
  const int descriptor = unnamed_file_with(file, refusal);
  if (descriptor < 0) return refusal;
  return named(descriptor, give_name(descriptor, file.path));
}

// The text is written under a temporary name, which `give_name` turns into
// the file's own without replacing another's; the temporary name never stays.
Attempt create_through_temporary(const NewFile& file, int (*give_name)(const char*, const char*)) {
  const PathText temporary = temporary_name_for(file.path.view());
  unlink(temporary.text);
  const int descriptor = ::open(temporary.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) return failed_with(errno);
  if (!write_taking_back_a_cut(descriptor, file.text, file.length)) {
    unlink(temporary.text);
    ::close(descriptor);
    return {Way::failed};
  }
  const int error = give_name(temporary.text, file.path.text);
  unlink(temporary.text);
  return named(descriptor, error);
}

int hard_link(const char* from, const char* to) { return link(from, to) == 0 ? 0 : errno; }

int rename_without_replacing(const char* from, const char* to) {
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// The name created exclusively: only an empty file is whole from the moment
// its name appears.
Attempt create_exclusive(const NewFile& file) {
  if (file.length > 0) return {Way::refused};
  const int descriptor = ::open(file.path.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) return {Way::taken};
  if (descriptor < 0) return failed_with(errno);
  return {Way::created, descriptor};
}

Attempt create_by(CreationWay way, const NewFile& file) {
  switch (way) {
    case CreationWay::unnamed:
      return create_unnamed(file, link_through_proc);
    case CreationWay::unnamed_by_descriptor:
      return create_unnamed(file, link_from_descriptor);
    case CreationWay::temporary_linked:
      return create_through_temporary(file, hard_link);
    case CreationWay::temporary_renamed:
      return create_through_temporary(file, rename_without_replacing);
    case CreationWay::exclusive:
      return create_exclusive(file);
  }
  return {Way::refused};
}

// Each way from `first` on, until one is not refused.
Attempt create_from(CreationWay first, const NewFile& file) {
  for (auto way = static_cast<int>(first); way <= static_cast<int>(CreationWay::exclusive); ++way) {
    const Attempt attempt = create_by(static_cast<CreationWay>(way), file);
    if (attempt.way != Way::refused) return attempt;
  }
  set_io_status(code_access_denied);
  return {Way::failed};
}

}  // namespace

CreateOutcome create_new(TextFile& file, TextView first_text, CreationWay first_way) {
  if (!Handle::start_open(file)) return CreateOutcome::failed;
  const FoundName found = resolve_name(file.name());
  if (found.listing_error != 0) {
    set_io_status(host_failure_code(found.listing_error));
    return CreateOutcome::failed;
  }
  PathText path;
  if (!creation_path(found.path, path)) return CreateOutcome::failed;
  const NewFile new_file{path, reinterpret_cast<const unsigned char*>(first_text.data()), first_text.size()};
  // An empty file needs no care: it is whole from the moment it appears.
  const Attempt attempt = create_from(first_text.empty() ? CreationWay::exclusive : first_way, new_file);
  if (attempt.way == Way::taken) return CreateOutcome::already_exists;
  if (attempt.way != Way::created) return CreateOutcome::failed;
  struct stat info{};
  if (fstat(attempt.descriptor, &info) != 0) {
    set_io_status(host_failure_code(errno));
    ::close(attempt.descriptor);
    return CreateOutcome::failed;
  }
  Handle::adopt(file, attempt.descriptor, info);
  return CreateOutcome::created;
}

//===----------------------------------------------------------------------===//
// A result file opened for the run: appended to, or created with its header.

void open_result_file(TextFile& file, TextView header) {
  append(file);
  const int16_t code = io_result();
  if (code == 0) return;
  if (code != code_file_not_found) {
    set_io_status(code);
    return;
  }
  ShortText first_text;
  first_text.append(header);
  if (!header.empty()) first_text.append("\r\n");
  // Another run may create the file at the same moment: then append to it.
  if (create_new(file, first_text.view()) == CreateOutcome::already_exists) append(file);
}

//===----------------------------------------------------------------------===//
// Closing the two result files as one: both lines or neither.

namespace {

// What taking a line back from the file can do, in the order in which the
// pair's close writes them: a disk file takes it back, a device has passed it
// on already, an append-only file keeps any part of it.
enum class TakeBack { possible, gone_to_device, refused };

TakeBack take_back_kind(const TextFile& file) {
  if (Handle::is_append_only(file)) return TakeBack::refused;
  return Handle::is_disk_file(file) ? TakeBack::possible : TakeBack::gone_to_device;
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
  return {Handle::held_text(file).descriptor, locks, identity.device, identity.inode};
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
  const Handle::HeldText first_text = Handle::held_text(first);
  const Handle::HeldText second_text = Handle::held_text(second);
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
  const Held first_held = held(first, Handle::is_disk_file(first));
  const Held second_held = held(second, Handle::is_disk_file(second) && !same_file(first, second));
  if (!lock_both(first_held, second_held)) {
    set_io_status(code_access_denied);
    Handle::finish_close(first, false);
    Handle::finish_close(second, false);
    return;
  }
  const bool written = write_pair(first, second);
  unlock_both(first_held, second_held);
  Handle::finish_close(first, written);
  Handle::finish_close(second, written);
}
