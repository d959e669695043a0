#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "source_location.h"

// The two ways a run ends: the run-time error report, or normally. Both flush
// and close the screen first.

// Passes the screen's text on (a failure there is found here), then ends the
// run with the run-time error report when a code is pending in the I/O status.
void check_io(SourceLocation where = SourceLocation::current());

// Ends the run with the run-time error report for `code`: the screen is
// flushed, the report's line follows, and the code becomes the exit status.
// Result files still open are not written out. A judge program's run ends in
// its own ending instead (run_ending.h).
[[noreturn]] void run_error(int code, SourceLocation where = SourceLocation::current());

// The report's line, "Runtime error NNN at FFFF:LLLL." and CR LF: the code as
// three digits, then a fingerprint of the failing check's source file and its
// line, each as four upper-case hexadecimal digits.
class RunTimeErrorReport {
 public:
  RunTimeErrorReport(int code, SourceLocation where);
  // The line without its CR LF.
  std::string_view line() const { return {bytes_.data(), length_ - 2}; }
  std::string_view with_line_end() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, 48> bytes_{};
  std::size_t length_ = 0;
};

// Ends the run normally: the screen is flushed and closed, then the process exits.
[[noreturn]] void end_run(int status);
