#include "text_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "byte_class.h"
#include "decimal.h"
#include "descriptor_write.h"
#include "file_lock.h"
#include "host_error.h"
#include "io_status.h"
#include "name_match.h"
#include "signal_hold.h"

namespace {

constexpr std::size_t append_tail_length = 128;
constexpr std::size_t screen_capacity = 4096;

constexpr int max_link_hops = 40;

// Takes back the last `count` bytes this run wrote through the descriptor to
// a disk file, so that a write the host stopped part-way, or a line whose
// partner in the other result file could not be written, leaves nothing in a
// file that later runs extend. Only this run's own bytes: a file that no
// longer ends where they ended (another writer appended, taking no lock) is
// left as it is. False when the bytes stay in a file that later runs extend:
// the caller reports it. What went to a character device is gone and cannot
// be asked back; that is no file left disagreeing, and counts as done.
bool take_back(int descriptor, std::size_t count) {
  if (count == 0) return true;
  struct stat info{};
  if (fstat(descriptor, &info) != 0) return false;
  if (S_ISCHR(info.st_mode)) return true;
  if (!S_ISREG(info.st_mode)) return false;
  const off_t end = lseek(descriptor, 0, SEEK_CUR);
  if (end < static_cast<off_t>(count) || info.st_size != end) return false;
  if (ftruncate(descriptor, end - static_cast<off_t>(count)) != 0) return false;
  lseek(descriptor, end - static_cast<off_t>(count), SEEK_SET);
  return true;
}

// Writes to a file this layer opened: a write the host stops part-way is
// taken back (101), or, when that cannot be done, reported as a file that
// disagrees with its partner. (The screen, which is never cut, goes through
// write_screen_text.)
bool write_taking_back_a_cut(int descriptor, const unsigned char* data, std::size_t length) {
  std::size_t done = 0;
  const int error = write_out(descriptor, data, length, done);
  if (error == 0) return true;
  set_io_status(take_back(descriptor, done) ? write_failure_code() : code_result_files_disagree);
  return false;
}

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

// A path held in place, NUL-terminated for the host's calls.
struct PathText {
  char text[max_path_length + 1] = {};
  std::size_t length = 0;

  // False when the piece does not fit.
  bool append(std::string_view piece) {
    if (piece.size() > max_path_length - length) return false;
    if (piece.empty()) return true;  // an empty view may have no bytes to point at
    std::memcpy(text + length, piece.data(), piece.size());
    length += piece.size();
    text[length] = '\0';
    return true;
  }
  std::string_view view() const { return {text, length}; }
};

std::string_view directory_of(std::string_view name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

// The name, in the same directory, under which a new file is first written:
// ".~", the base name, "." and the process id.
PathText temporary_name_for(std::string_view name) {
  const std::string_view directory = directory_of(name);
  const DecimalText pid(static_cast<int32_t>(getpid()));
  PathText temporary;
  for (const std::string_view piece : {directory, std::string_view(".~"), name.substr(directory.size()),
                                       std::string_view("."), pid.view()}) {
    temporary.append(piece);
  }
  return temporary;
}

// The path where a new file of this name must appear: the name itself, or,
// when it is a symbolic link to nothing yet, the end of the chain of links.
// False (3) for a chain that never ends.
// A target too long to hold is 3 as well, as the host's "name too long" is.
bool creation_path(std::string_view name, PathText& path) {
  path = PathText{};
  path.append(name);
  for (int hop = 0; hop < max_link_hops; ++hop) {
    struct stat info{};
    if (lstat(path.text, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[max_path_length + 1];
    const ssize_t length = readlink(path.text, target, sizeof target);
    if (length <= 0) return true;
    if (static_cast<std::size_t>(length) >= sizeof target) break;
    const std::string_view next(target, static_cast<std::size_t>(length));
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

bool refuses_unnamed_files(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL;
}

// Gives the unnamed file its name; EEXIST when the name is taken.
int link_unnamed(int descriptor, const PathText& path) {
  PathText self;
  self.append("/proc/self/fd/");
  self.append(DecimalText(descriptor).view());
  if (linkat(AT_FDCWD, self.text, AT_FDCWD, path.text, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // Without /proc, the descriptor itself; a privilege some hosts grant.
  if (linkat(descriptor, "", AT_FDCWD, path.text, AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

bool refuses_link(int error_number) {
  return error_number == ENOENT || error_number == EPERM || error_number == EOPNOTSUPP || error_number == EXDEV ||
         error_number == EINVAL;
}

// The text goes into a file without a name in the target's directory, which
// then appears under its name with the text in it; a run killed before that
// leaves nothing behind.
Attempt create_unnamed(const PathText& path, const unsigned char* text, std::size_t length) {
  PathText directory;
  directory.append(directory_of(path.view()));
  const int descriptor =
      ::open(directory.length == 0 ? "." : directory.text, O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (refuses_unnamed_files(errno)) return {Way::refused};
    set_io_status(host_failure_code(errno));
    return {Way::failed};
  }
  if (!write_taking_back_a_cut(descriptor, text, length)) {
    ::close(descriptor);
    return {Way::failed};
  }
  const int error = link_unnamed(descriptor, path);
  if (error == 0) return {Way::created, descriptor};
  ::close(descriptor);
  if (error == EEXIST) return {Way::taken};
  if (refuses_link(error)) return {Way::refused};
  set_io_status(host_failure_code(error));
  return {Way::failed};
}

// Where files without a name are refused: the text is written under a
// temporary name, then the file appears under its own with a hard link, which
// fails when the name is taken.
Attempt create_through_temporary(const PathText& path, const unsigned char* text, std::size_t length) {
  const PathText temporary = temporary_name_for(path.view());
  unlink(temporary.text);
  const int descriptor = ::open(temporary.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    set_io_status(host_failure_code(errno));
    return {Way::failed};
  }
  if (!write_taking_back_a_cut(descriptor, text, length)) {
    unlink(temporary.text);
    ::close(descriptor);
    return {Way::failed};
  }
  const int linked = link(temporary.text, path.text);
  const int link_error = errno;
  unlink(temporary.text);
  if (linked == 0) return {Way::created, descriptor};
  ::close(descriptor);
  if (link_error == EEXIST) return {Way::taken};
  return {Way::refused};
}

// A file system without hard links: the name is created exclusively, and the
// text written under the file's lock, so that a run appending at once waits
// for it.
Attempt create_exclusive(const PathText& path, const unsigned char* text, std::size_t length) {
  const int descriptor = ::open(path.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) return {Way::taken};
  if (descriptor < 0) {
    set_io_status(host_failure_code(errno));
    return {Way::failed};
  }
  if (length == 0) return {Way::created, descriptor};
  const bool locked = lock_file(descriptor);
  const bool written = write_taking_back_a_cut(descriptor, text, length);
  if (locked) unlock_file(descriptor);
  if (!written) {
    ::close(descriptor);
    return {Way::failed};
  }
  return {Way::created, descriptor};
}

// A file the host lets grow but never shrink (chattr +a) cannot take a line
// back. A file system that keeps no such flags has none.
bool is_append_only(int descriptor) {
  int flags = 0;
  return ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

}  // namespace

TextFile::TextFile(std::size_t capacity) : capacity_(std::clamp<std::size_t>(capacity, 1, default_buffer_capacity)) {}

TextFile::~TextFile() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
}

void TextFile::release() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
  mark_closed();
}

void TextFile::mark_closed() {
  descriptor_ = -1;
  mode_ = FileMode::closed;
  pos_ = 0;
  end_ = 0;
  locks_ = false;
  append_only_ = false;
  identified_ = false;
}

bool TextFile::refill() {
  pos_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer_, capacity_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      set_io_status(host_failure_code(errno));
      return false;
    }
    end_ = static_cast<std::size_t>(got);
    return got > 0;
  }
}

bool TextFile::flush() {
  const std::size_t length = end_;
  end_ = 0;
  if (!owns_descriptor_) return write_screen_text(length);
  if (length == 0 || !locks_) return write_taking_back_a_cut(descriptor_, buffer_, length);
  if (!lock_file(descriptor_)) {
    set_io_status(code_access_denied);
    return false;
  }
  const bool written = write_taking_back_a_cut(descriptor_, buffer_, length);
  unlock_file(descriptor_);
  return written;
}

void TextFile::identify(const struct stat& info) {
  identified_ = true;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  locks_ = mode_ == FileMode::writing && S_ISREG(info.st_mode) && owns_descriptor_;
  append_only_ = locks_ && is_append_only(descriptor_);
}

void assign(TextFile& file, std::string_view name) {
  file.release();
  name = name.substr(0, max_name_length);
  std::memcpy(file.name_, name.data(), name.size());
  file.name_[name.size()] = '\0';
  file.name_length_ = name.size();
  file.assigned_ = true;
}

namespace {

// Opens the name, matched regardless of case; sets the status on failure. A
// missing name in a directory that cannot be listed fails too: another
// spelling of it may be there.
int open_matching(std::string_view name, int flags) {
  const FoundName found = resolve_name(name);
  if (found.listing_error != 0) {
    set_io_status(host_failure_code(found.listing_error));
    return -1;
  }
  const int descriptor = ::open(found.path, flags | O_CLOEXEC, 0666);
  if (descriptor < 0) set_io_status(host_failure_code(errno));
  return descriptor;
}

// Opened without blocking so that a FIFO cannot stall the run; writes block
// again once the file is known to be one that may be written.
void clear_non_blocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

bool TextFile::prepare_open() {
  if (mode_ != FileMode::closed) close(*this);
  if (assigned_) return true;
  set_io_status(code_not_assigned);
  return false;
}

void TextFile::adopt(int descriptor, FileMode mode, bool writes_through) {
  descriptor_ = descriptor;
  writes_through_ = writes_through;
  mode_ = mode;
  pos_ = 0;
  end_ = 0;
  locks_ = false;
}

void open_read(TextFile& file) {
  if (!file.prepare_open()) return;
  const int descriptor = open_matching(file.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return;
  struct stat info{};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    set_io_status(code_access_denied);
    return;
  }
  file.adopt(descriptor, FileMode::reading, false);
  file.identify(info);
}

void create(TextFile& file) {
  if (!file.prepare_open()) return;
  const int descriptor = open_matching(file.name(), O_WRONLY | O_CREAT | O_TRUNC);
  if (descriptor < 0) return;
  struct stat info{};
  fstat(descriptor, &info);
  file.adopt(descriptor, FileMode::writing, S_ISCHR(info.st_mode));
  file.identify(info);
}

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

CreateOutcome create_new(TextFile& file, std::string_view first_text) {
  if (!file.prepare_open()) return CreateOutcome::failed;
  const FoundName found = resolve_name(file.name());
  if (found.listing_error != 0) {
    set_io_status(host_failure_code(found.listing_error));
    return CreateOutcome::failed;
  }
  PathText path;
  if (!creation_path(found.path, path)) return CreateOutcome::failed;
  const auto* text = reinterpret_cast<const unsigned char*>(first_text.data());
  const std::size_t length = first_text.size();

  // An empty file needs no care: it is whole from the moment it appears.
  Attempt attempt{Way::refused};
  if (length > 0) attempt = create_unnamed(path, text, length);
  if (length > 0 && attempt.way == Way::refused) attempt = create_through_temporary(path, text, length);
  if (attempt.way == Way::refused) attempt = create_exclusive(path, text, length);
  if (attempt.way == Way::taken) return CreateOutcome::already_exists;
  if (attempt.way != Way::created) return CreateOutcome::failed;
  struct stat info{};
  fstat(attempt.descriptor, &info);
  file.adopt(attempt.descriptor, FileMode::writing, false);
  file.identify(info);
  return CreateOutcome::created;
}

void close(TextFile& file) {
  if (file.mode_ == FileMode::closed) {
    set_io_status(code_not_open);
    return;
  }
  const bool writing = file.mode_ == FileMode::writing;
  bool written = true;
  if (writing) {
    const SignalHold hold;  // the text and its taking back are one step
    written = file.flush();
  }
  file.finish_close(writing && written);
}

void TextFile::finish_close(bool report_failure) {
  const int descriptor = descriptor_;
  mark_closed();
  if (!owns_descriptor_) return;
  if (::close(descriptor) != 0 && report_failure && errno != EINTR) set_io_status(write_failure_code());
}

bool same_file(const TextFile& a, const TextFile& b) {
  return a.identified_ && b.identified_ && a.device_ == b.device_ && a.inode_ == b.inode_;
}

bool is_file_named(const TextFile& file, std::string_view name) {
  struct stat info{};
  if (!file.identified_ || stat(resolve_name(name).path, &info) != 0) return false;
  return info.st_dev == file.device_ && info.st_ino == file.inode_;
}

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

void write_bytes(TextFile& file, std::string_view bytes) {
  if (io_pending()) return;
  if (file.mode_ != FileMode::writing) {
    set_io_status(code_not_open_for_output);
    return;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    if (file.end_ == file.capacity_ && !file.flush()) return;
    const std::size_t chunk = std::min(left, file.capacity_ - file.end_);
    std::memcpy(file.buffer_ + file.end_, data, chunk);
    file.end_ += chunk;
    data += chunk;
    left -= chunk;
  }
  if (file.writes_through_) file.flush();
}

namespace {

void write_padding(TextFile& file, std::size_t length, int width) {
  constexpr std::string_view spaces = "                                ";
  if (width <= 0 || static_cast<std::size_t>(width) <= length) return;
  for (std::size_t left = static_cast<std::size_t>(width) - length; left > 0;) {
    const std::size_t count = std::min(left, spaces.size());
    write_bytes(file, spaces.substr(0, count));
    left -= count;
  }
}

}  // namespace

void write_str(TextFile& file, std::string_view text, int width) {
  write_padding(file, text.size(), width);
  write_bytes(file, text);
}

void write_char(TextFile& file, char c, int width) { write_str(file, std::string_view(&c, 1), width); }

void write_int(TextFile& file, int32_t n, int width) { write_str(file, DecimalText(n).view(), width); }

void write_line_end(TextFile& file) { write_bytes(file, "\r\n"); }

TextFile& screen() {
  // In static storage: the screen must work when the heap cannot give it room.
  static TextFile the_screen(screen_capacity);
  static const bool bound = [] {
    the_screen.assigned_ = true;
    the_screen.owns_descriptor_ = false;
    the_screen.adopt_stdout();
    return true;
  }();
  static_cast<void>(bound);
  return the_screen;
}

// The text is held until the next guarded check passes it on, pipe or
// device, so that checkers sharing one output stream never interleave inside
// a line, and a reader that went away is a write failure at that check.
void TextFile::adopt_stdout() { adopt(STDOUT_FILENO, FileMode::writing, false); }

void open_screen() { screen().adopt_stdout(); }

void flush_screen() {
  TextFile& file = screen();
  if (file.end_ == 0 || file.mode_ != FileMode::writing || io_pending()) return;
  file.flush();
}

void close_screen() {
  TextFile& file = screen();
  if (file.mode() == FileMode::writing) {
    const int16_t pending = io_result();
    close(file);
    io_result();
    set_io_status(pending);
  }
}

// A screen whose reader let the bound pass once gets no second wait: the
// report follows at once, or not at all.
void write_screen_directly(std::string_view text) {
  std::size_t done = 0;
  write_out(STDOUT_FILENO, reinterpret_cast<const unsigned char*>(text.data()), text.size(), done,
            screen().stalled_ ? 0 : full_wait_milliseconds);
}

bool TextFile::write_screen_text(std::size_t length) {
  std::size_t done = 0;
  const int error = write_out(descriptor_, buffer_, length, done, stalled_ ? 0 : full_wait_milliseconds);
  if (error == 0) return true;
  stalled_ = error == EAGAIN;
  set_io_status(write_failure_code());
  return false;
}
