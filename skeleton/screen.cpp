// The screen: standard output, its text passed on at each guarded check.

#include <unistd.h>

#include <cerrno>

#include "descriptor_write.h"
#include "host_error.h"
#include "io_status.h"
#include "text_file.h"

namespace {

constexpr std::size_t screen_capacity = 4096;

}  // namespace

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
