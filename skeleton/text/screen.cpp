/*
 * Collects screen text in a fixed buffer and passes it to standard output in blocks. A flush does
 * nothing while a code is pending, whereas close and write_directly go ahead regardless. Once a
 * write has run out its wait, later ones do not wait.
 */
#include "text/screen.h"

#include <cerrno>

#include "status/io_status.h"
#include "system/host.h"

void Screen::open() {
  open_ = true;
  held_ = 0;
}

void Screen::flush() {
  if (held_ == 0 || !open_ || io_pending()) return;
  pass_on();
}

void Screen::close() {
  if (!open_) return;
  // The pending code is kept aside and put back at the end, replacing whatever the last write
  // sets.
  const int16_t pending = io_result();
  if (held_ > 0) pass_on();
  open_ = false;
  io_result();
  set_io_status(pending);
}

// The report follows a stalled screen at once, or not at all.
int Screen::wait_milliseconds() const { return stalled_ ? 0 : full_wait_milliseconds; }

void Screen::write_directly(TextView text) const {
  std::size_t done = 0;
  write_out(standard_output, reinterpret_cast<const unsigned char*>(text.data()), text.size(), done,
            wait_milliseconds());
}

bool Screen::pass_on() {
  const std::size_t length = held_;
  // Emptied before the write, so text that fails to go out is dropped, not sent again.
  held_ = 0;
  std::size_t done = 0;
  const int error = write_out(standard_output, buffer_, length, done, wait_milliseconds());
  if (error == 0) return true;
  stalled_ = error == EAGAIN;
  set_io_status(write_failure_code());
  return false;
}

Screen& screen() {
  static Screen the_screen;
  return the_screen;
}

void open_screen() { screen().open(); }

void flush_screen() { screen().flush(); }

void close_screen() { screen().close(); }

void write_screen_directly(TextView text) { screen().write_directly(text); }
