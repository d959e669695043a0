#include "text/text_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/file_lock.h"
#include "status/io_status.h"
#include "text/name_match.h"
#include "text/signal_hold.h"
#include "text/descriptor_write.h"

namespace {

std::size_t usable_capacity(std::size_t capacity) {
  return capacity < 1 ? 1 : std::min(capacity, default_buffer_capacity);
}

// A file the host lets grow but never shrink (chattr +a) cannot take a line
// back. A file system that keeps no such flags has none.
bool is_append_only(int descriptor) {
  int flags = 0;
  return ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

}  // namespace

TextFile::TextFile(std::size_t capacity)
    : TextWriter(buffer_, usable_capacity(capacity)), capacity_(usable_capacity(capacity)) {}

TextFile::~TextFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void TextFile::release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  mark_closed();
}

void TextFile::mark_closed() {
  descriptor_ = -1;
  mode_ = FileMode::closed;
  pos_ = 0;
  end_ = 0;
  held_ = 0;
  disk_file_ = false;
  append_only_ = false;
  identity_ = {};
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

bool TextFile::pass_on() {
  const std::size_t length = held_;
  held_ = 0;
  if (length == 0 || !disk_file_) return write_taking_back_a_cut(descriptor_, buffer_, length);
  if (!lock_file(descriptor_)) {
    set_io_status(code_access_denied);
    return false;
  }
  const bool written = write_taking_back_a_cut(descriptor_, buffer_, length);
  unlock_file(descriptor_);
  return written;
}

// A name that does not fit is kept as none at all, never cut: a cut name
// would open another file. Opening the handle then fails (3, as the host's
// "name too long").
void assign(TextFile& file, TextView name) {
  file.release();
  file.name_too_long_ = name.size() > max_name_length;
  if (file.name_too_long_) name = {};
  if (!name.empty()) std::memcpy(file.name_, name.data(), name.size());
  file.name_[name.size()] = '\0';
  file.name_length_ = name.size();
  file.assigned_ = true;
}

bool TextFile::start_open() {
  if (mode_ != FileMode::closed) close(*this);
  if (!assigned_) {
    set_io_status(code_not_assigned);
    return false;
  }
  if (!name_too_long_) return true;
  set_io_status(code_path_not_found);
  return false;
}

void TextFile::adopt(int descriptor, FileMode mode, const struct stat& info, ReadRules rules) {
  descriptor_ = descriptor;
  rules_ = rules;
  numbers_read_ = 0;
  number_missed_ = false;
  mode_ = mode;
  pos_ = 0;
  end_ = 0;
  held_ = 0;
  identity_ = {true, info.st_dev, info.st_ino};
  disk_file_ = mode == FileMode::writing && S_ISREG(info.st_mode);
  append_only_ = disk_file_ && is_append_only(descriptor);
}

ReadOpen open_read(TextFile& file) {
  if (!file.start_open()) return ReadOpen::failed;
  const MatchedOpen opened = open_matching(file.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (opened.descriptor < 0) return opened.folder_not_listed ? ReadOpen::folder_not_listed : ReadOpen::failed;
  struct stat info{};
  if (fstat(opened.descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(opened.descriptor);
    set_io_status(code_access_denied);
    return ReadOpen::failed;
  }
  file.adopt(opened.descriptor, FileMode::reading, info);
  return ReadOpen::opened;
}

void open_read_descriptor(TextFile& file, int descriptor, ReadRules rules) {
  if (file.mode() != FileMode::closed) close(file);
  struct stat info{};
  fstat(descriptor, &info);  // only the identity is taken from it
  file.adopt(descriptor, FileMode::reading, info, rules);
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
    written = file.pass_on();
  }
  file.finish_close(writing && written);
}

void TextFile::finish_close(bool report_failure) {
  const int descriptor = descriptor_;
  mark_closed();
  if (::close(descriptor) != 0 && report_failure && errno != EINTR) set_io_status(write_failure_code());
}

bool same_file(const TextFile& a, const TextFile& b) {
  const FileIdentity first = a.identity();
  const FileIdentity second = b.identity();
  return first.known && second.known && first.device == second.device && first.inode == second.inode;
}

bool is_file_named(const TextFile& file, TextView name) {
  const FileIdentity opened = file.identity();
  struct stat info{};
  if (!opened.known || stat(resolve_name(name).path, &info) != 0) return false;
  return info.st_dev == opened.device && info.st_ino == opened.inode;
}
