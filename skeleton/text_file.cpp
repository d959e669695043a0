/*
 * Reads and writes text files through one in-place buffer and reports failures through the status
 * code. An open runs prepare_open, open_matching, adopt and then identify, which depends on the
 * mode and descriptor that adopt stored. While reading, refill loads new bytes between pos_ and
 * end_; while writing, end_ counts the held bytes and flush hands them on, under a lock for a
 * regular file. The close function flushes before it gives up the descriptor, whereas release and
 * the destructor drop held text.
 */
#include "text_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decimal.h"
#include "file_lock.h"
#include "host_error.h"
#include "io_status.h"
#include "matched_open.h"
#include "name_match.h"
#include "signal_hold.h"
#include "take_back.h"

namespace {

// A file the host lets grow but never shrink (chattr +a) cannot take a line
// back. A file system that keeps no such flags has none.
bool is_append_only(int descriptor) {
  int flags = 0;
  return ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

}  // namespace

// A capacity of 0 becomes 1: with no room, a read would return 0 and look like the end of the
// file, and the loop in write_bytes would copy nothing and never finish.
TextFile::TextFile(std::size_t capacity) : capacity_(std::clamp<std::size_t>(capacity, 1, default_buffer_capacity)) {}

TextFile::~TextFile() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
}

void TextFile::release() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
  mark_closed();
}

// The name and assigned_ are kept, so a closed handle can be opened again without a new assign.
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
  // Emptied before the read, so that a failed read leaves no stale bytes for available() to offer.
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
    // Zero bytes is the physical end: false, with the status left as it was.
    return got > 0;
  }
}

bool TextFile::flush() {
  // The held text is given up before the outcome is known, so a failed flush is not tried again
  // with the same bytes. They still lie in buffer_ for the write below.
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
  // Uses mode_, so adopt must run first; adopt also resets locks_, and in the reverse order would
  // undo this.
  locks_ = mode_ == FileMode::writing && S_ISREG(info.st_mode) && owns_descriptor_;
  append_only_ = locks_ && is_append_only(descriptor_);
}

// A name that does not fit is kept as none at all, never cut: a cut name
// would open another file. Opening the handle then fails (3, as the host's
// "name too long").
void assign(TextFile& file, std::string_view name) {
  // Text still buffered under the old name is dropped here, not written; a caller that wants it
  // kept must close first.
  file.release();
  file.name_too_long_ = name.size() > max_name_length;
  if (file.name_too_long_) name = {};
  if (!name.empty()) std::memcpy(file.name_, name.data(), name.size());
  // The longest name, 79 characters, puts this NUL at index 79, the last place in name_.
  file.name_[name.size()] = '\0';
  file.name_length_ = name.size();
  file.assigned_ = true;
}

bool TextFile::prepare_open() {
  // This is the layer's own close, which flushes, not the host's ::close. If it fails, its code is
  // set and the open still goes ahead.
  if (mode_ != FileMode::closed) close(*this);
  if (!assigned_) {
    set_io_status(code_not_assigned);
    return false;
  }
  if (!name_too_long_) return true;
  set_io_status(code_path_not_found);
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
  // Checks the descriptor rather than the name, so the file examined is the very one that was
  // opened.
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
  // A failure of the host's close is reported only when the flush succeeded, so that it does not
  // replace the code the flush has set.
  file.finish_close(writing && written);
}

void TextFile::finish_close(bool report_failure) {
  // Copied first, because mark_closed resets descriptor_ to -1.
  const int descriptor = descriptor_;
  mark_closed();
  if (!owns_descriptor_) return;
  // After EINTR Linux has already released the descriptor, so the call is neither repeated nor
  // counted as a failure.
  if (::close(descriptor) != 0 && report_failure && errno != EINTR) set_io_status(write_failure_code());
}

bool same_file(const TextFile& a, const TextFile& b) {
  // Without the identified_ tests, two handles that were never opened would match, both holding
  // device 0 and inode 0.
  return a.identified_ && b.identified_ && a.device_ == b.device_ && a.inode_ == b.inode_;
}

bool is_file_named(const TextFile& file, std::string_view name) {
  struct stat info{};
  if (!file.identified_ || stat(resolve_name(name).path, &info) != 0) return false;
  return info.st_dev == file.device_ && info.st_ino == file.inode_;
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
    // With a capacity of 4 and an empty buffer, 10 bytes go in as chunks of 4, 4 and 2, with two
    // flushes; the last 2 stay held.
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
  // The sign is tested before the cast, which would turn -1 into a huge width. Text of 3
  // characters in width 7 gets 4 spaces; text as long as the width or longer gets none and is not
  // cut.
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
