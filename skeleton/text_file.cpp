#include "text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "byte_class.h"
#include "decimal.h"
#include "host_error.h"
#include "io_status.h"
#include "name_match.h"

namespace {

constexpr std::size_t append_tail_length = 128;
constexpr std::size_t screen_capacity = 4096;

// Holds the file for this process until it is closed, so that runs grading in
// parallel in one directory never interleave their lines. A file system that
// cannot lock does not stop the run.
void lock_exclusive(int descriptor) {
  while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Takes back the last `count` bytes written to a disk file, so that a write the
// host stopped part-way leaves no half line in a file that later runs extend.
void take_back(int descriptor, std::size_t count) {
  struct stat info{};
  if (count == 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const off_t end = lseek(descriptor, 0, SEEK_CUR);
  if (end < static_cast<off_t>(count)) return;
  if (ftruncate(descriptor, end - static_cast<off_t>(count)) == 0) {
    lseek(descriptor, end - static_cast<off_t>(count), SEEK_SET);
  }
}

// `own_file`: the descriptor is a file this layer opened, whose partial write
// may be taken back; the process's standard output is never cut.
bool write_all(int descriptor, const unsigned char* data, std::size_t length, bool own_file) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written = ::write(descriptor, data + done, length - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      set_io_status(write_failure_code());
      if (own_file) take_back(descriptor, done);
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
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

// The name, in the same directory, under which a new file is first written:
// ".~", the base name, "." and the process id.
struct TemporaryName {
  char path[max_name_length + 32];  // NUL-terminated
};

TemporaryName temporary_name_for(std::string_view name) {
  const auto slash = name.find_last_of('/');
  const std::size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
  const DecimalText pid(static_cast<int32_t>(getpid()));
  const std::string_view pieces[] = {name.substr(0, base_start), ".~", name.substr(base_start), ".", pid.view()};
  TemporaryName temporary{};
  std::size_t length = 0;
  for (const std::string_view piece : pieces) {
    std::memcpy(temporary.path + length, piece.data(), piece.size());
    length += piece.size();
  }
  temporary.path[length] = '\0';
  return temporary;
}

}  // namespace

TextFile::TextFile(std::size_t capacity) : capacity_(std::clamp<std::size_t>(capacity, 1, default_buffer_capacity)) {}

TextFile::~TextFile() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
}

void TextFile::release() {
  if (owns_descriptor_ && descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  mode_ = FileMode::closed;
  pos_ = 0;
  end_ = 0;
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
  return write_all(descriptor_, buffer_, length, owns_descriptor_);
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

// Opens the name, matched regardless of case; sets the status on failure.
int open_matching(std::string_view name, int flags) {
  const FoundName found = resolve_name(name);
  if (found.out_of_memory) {
    set_io_status(code_heap_overflow);
    return -1;
  }
  const int descriptor = ::open(found.path, flags | O_CLOEXEC, 0666);
  if (descriptor < 0) set_io_status(host_failure_code(errno));
  return descriptor;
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
}

void open_read(TextFile& file) {
  if (!file.prepare_open()) return;
  const int descriptor = open_matching(file.name(), O_RDONLY);
  if (descriptor < 0) return;
  struct stat info{};
  if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    set_io_status(code_access_denied);
    return;
  }
  file.adopt(descriptor, FileMode::reading, S_ISCHR(info.st_mode));
}

void create(TextFile& file) {
  if (!file.prepare_open()) return;
  const int descriptor = open_matching(file.name(), O_WRONLY | O_CREAT | O_TRUNC);
  if (descriptor < 0) return;
  struct stat info{};
  fstat(descriptor, &info);
  file.adopt(descriptor, FileMode::writing, S_ISCHR(info.st_mode));
}

void append(TextFile& file) {
  if (!file.prepare_open()) return;
  const int descriptor = open_matching(file.name(), O_RDWR | O_APPEND);
  if (descriptor < 0) return;
  lock_exclusive(descriptor);
  struct stat info{};
  if (fstat(descriptor, &info) != 0) {
    set_io_status(host_failure_code(errno));
    ::close(descriptor);
    return;
  }
  if (S_ISREG(info.st_mode) && !cut_at_end_mark(descriptor, info.st_size)) {
    ::close(descriptor);
    return;
  }
  file.adopt(descriptor, FileMode::writing, S_ISCHR(info.st_mode));
}

CreateOutcome create_new(TextFile& file, std::string_view first_text) {
  if (!file.prepare_open()) return CreateOutcome::failed;
  const auto* text = reinterpret_cast<const unsigned char*>(first_text.data());

  // The text is written under a temporary name, then the file appears under
  // its own name with a hard link, which fails when the name is taken.
  if (!first_text.empty()) {
    const TemporaryName temporary = temporary_name_for(file.name());
    unlink(temporary.path);
    const int descriptor = ::open(temporary.path, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      set_io_status(host_failure_code(errno));
      return CreateOutcome::failed;
    }
    lock_exclusive(descriptor);
    if (!write_all(descriptor, text, first_text.size(), true)) {
      unlink(temporary.path);
      ::close(descriptor);
      return CreateOutcome::failed;
    }
    const int linked = link(temporary.path, file.name_);
    const int link_error = errno;
    unlink(temporary.path);
    if (linked == 0) {
      file.adopt(descriptor, FileMode::writing, false);
      return CreateOutcome::created;
    }
    ::close(descriptor);
    if (link_error == EEXIST) return CreateOutcome::already_exists;
    // A file system without hard links: create the name exclusively instead.
  }

  const int descriptor = ::open(file.name_, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) return CreateOutcome::already_exists;
  if (descriptor < 0) {
    set_io_status(host_failure_code(errno));
    return CreateOutcome::failed;
  }
  lock_exclusive(descriptor);
  if (!write_all(descriptor, text, first_text.size(), true)) {
    ::close(descriptor);
    return CreateOutcome::failed;
  }
  file.adopt(descriptor, FileMode::writing, false);
  return CreateOutcome::created;
}

void close(TextFile& file) {
  if (file.mode_ == FileMode::closed) {
    set_io_status(code_not_open);
    return;
  }
  const bool writing = file.mode_ == FileMode::writing;
  bool written = true;
  if (writing) written = file.flush();
  const int descriptor = file.descriptor_;
  const bool owned = file.owns_descriptor_;
  file.descriptor_ = -1;
  file.mode_ = FileMode::closed;
  file.pos_ = 0;
  file.end_ = 0;
  if (!owned) return;
  if (::close(descriptor) != 0 && writing && written && errno != EINTR) {
    set_io_status(write_failure_code());
  }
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

// Each write is passed on at once, pipe or device, so that a reader that went
// away is a write failure at the guarded check that follows.
void TextFile::adopt_stdout() { adopt(STDOUT_FILENO, FileMode::writing, true); }

void open_screen() { screen().adopt_stdout(); }

void close_screen() {
  TextFile& file = screen();
  if (file.mode() == FileMode::writing) {
    const int16_t pending = io_result();
    close(file);
    io_result();
    set_io_status(pending);
  }
}

void write_screen_directly(std::string_view text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}
