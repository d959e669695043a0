#pragma once

#include <cstddef>
#include "system/text_view.h"

#include "text/text_writer.h"

// The screen: standard output, written with the same writers as the files.
// Its text is held until the next guarded check passes it on (flush_screen),
// pipe or device alike, so that checkers sharing one output stream never
// interleave inside a line, and a reader that went away is a write failure at
// that check. A standard output that is full, blocking or not, is waited for,
// at most full_wait_seconds (system/host.h) for each write; then the
// write fails (101), and a screen whose reader let that bound pass once gets
// no second wait.
class Screen final : public TextWriter {
 public:
  Screen() : TextWriter(buffer_, sizeof buffer_) {}

  void open();   // for writing, nothing held
  void flush();  // passes the held text on, unless a code is pending
  // Passes the held text on whatever the status holds, then closes; the
  // status is left as it was found.
  void close();
  // Writes straight to standard output, past any status, for the error report.
  void write_directly(TextView text) const;

 private:
  bool open_for_writing() const override { return open_; }
  bool pass_on() override;
  int wait_milliseconds() const;

  unsigned char buffer_[4096];
  bool open_ = true;
  bool stalled_ = false;  // its reader let the wait's bound pass
};

// The process's screen, in static storage: it must work when the heap cannot
// give it room. It is open for writing from the first use; open_screen opens
// it again at start-up.
Screen& screen();
void open_screen();
void flush_screen();
void close_screen();
void write_screen_directly(TextView text);
