/*
 * Keeps the state of a text file handle, whose one buffer serves either reading or writing. An
 * opening goes through start_open and adopt, except that a descriptor opened elsewhere skips the
 * name check. Reading then draws on refill, while written text leaves through the function that
 * adopt was given. close passes the held text on before it lets the descriptor go, and failures
 * are left in the shared I/O status.
 */
#include "text/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "status/io_status.h"

namespace {

std::size_t usable_capacity(std::size_t capacity) {
  // A capacity of 0 becomes 1, since a read of no bytes would look like the end of the file;
  // 200000 becomes 131072.
  return capacity < 1 ? 1 : std::min(capacity, default_buffer_capacity);
}

}  // namespace

TextFile::TextFile(std::size_t capacity)
    : TextWriter(buffer_, usable_capacity(capacity)), capacity_(usable_capacity(capacity)) {}

TextFile::~TextFile() {
  if (descriptor_ >= 0) close_descriptor(descriptor_);
}

void TextFile::release() {
  if (descriptor_ >= 0) close_descriptor(descriptor_);
  mark_closed();
}

void TextFile::mark_closed() {
  // The name stays, so the handle can be opened again without another assign.
  descriptor_ = -1;
  mode_ = FileMode::closed;
  pos_ = 0;
  end_ = 0;
  held_ = 0;
  disk_file_ = false;
  append_only_ = false;
  pass_on_held_ = nullptr;
  identity_ = {};
}

bool TextFile::refill() {
  // Reset before the read, so that a failure or the physical end leaves an empty buffer, not bytes
  // already consumed.
  pos_ = 0;
  end_ = 0;
  const long got = read_bytes(descriptor_, buffer_, capacity_);
  if (got < 0) {
    set_io_status(host_failure_code(errno));
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  return got > 0;
}

bool TextFile::pass_on_now(bool closing) {
  const std::size_t length = held_;
  // Emptied first, so text that could not be written is not passed on a second time.
  held_ = 0;
  if (pass_on_held_ == nullptr) {
    set_io_status(code_not_open_for_output);
    return false;
  }
  return pass_on_held_(descriptor_, buffer_, length, disk_file_, closing);
}

// A name that does not fit is kept as none at all, never cut: a cut name
// would open another file. Opening the handle then fails (3, as the host's
// "name too long").
void assign(TextFile& file, TextView name) {
  // Unlike close, this drops text still held for writing.
  file.release();
  file.name_too_long_ = name.size() > max_name_length;
  if (file.name_too_long_) name = {};
  if (!name.empty()) std::memcpy(file.name_, name.data(), name.size());
  // At most 79 characters get here, so the NUL fits in the array of 80.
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

void TextFile::adopt(int descriptor, FileMode mode, const FileFacts& facts, ReadRules rules,
                     PassOnHeld pass_on_held) {
  descriptor_ = descriptor;
  rules_ = rules;
  numbers_read_ = 0;
  number_missed_ = false;
  mode_ = mode;
  pos_ = 0;
  end_ = 0;
  held_ = 0;
  identity_ = {facts.error == 0 && facts.identified, facts.device, facts.inode};
  disk_file_ = mode == FileMode::writing && facts.kind == FileKind::regular;
  append_only_ = false;  // told by whoever opens a file for writing
  pass_on_held_ = pass_on_held;
}

void open_read_descriptor(TextFile& file, int descriptor, ReadRules rules) {
  if (file.mode() != FileMode::closed) close(file);
  file.adopt(descriptor, FileMode::reading, file_facts(descriptor), rules);  // only the identity is taken from it
}

void close(TextFile& file) {
  if (file.mode_ == FileMode::closed) {
    set_io_status(code_not_open);
    return;
  }
  const bool writing = file.mode_ == FileMode::writing;
  const bool written = !writing || file.pass_on_now(true);
  // A failing close is reported only when the text went in; otherwise the code of the failed write
  // stands.
  file.finish_close(writing && written);
}

void TextFile::finish_close(bool report_failure) {
  // Saved first, because mark_closed sets the member to -1; the handle ends up closed whatever the
  // host answers.
  const int descriptor = descriptor_;
  mark_closed();
  const int error = close_descriptor(descriptor);
  if (error != 0 && report_failure && error != EINTR) set_io_status(write_failure_code());
}

bool same_file(const TextFile& a, const TextFile& b) {
  const FileIdentity first = a.identity();
  const FileIdentity second = b.identity();
  // Both identities must be known, or two handles with zeros for device and inode would pass as
  // one file.
  return first.known && second.known && first.device == second.device && first.inode == second.inode;
}

