#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "status/error_report.h"
#include "status/run_step.h"
#include "status/source_location.h"

// The two ways a run ends: the run-time error report, or normally. Both flush
// and close the screen first.

inline constexpr std::size_t max_message_length = 255;

// A verdict as its lines show it: after "Test N " on the screen and in the
// score sheet, "MESSAGE POINTS puncte"; in the tally, "POINTS N". The message
// is cut to max_message_length here, the one place that cuts it.
inline constexpr std::string_view points_word = " puncte";
class VerdictText {
 public:
  VerdictText(std::string_view message, uint8_t points);
  std::string_view view() const { return {bytes_, length_}; }
  std::string_view message() const { return {bytes_, message_length_}; }

 private:
  char bytes_[max_message_length + 16];
  std::size_t length_ = 0;
  std::size_t message_length_ = 0;
};

// Where a run's end goes, a value of the run (TestRun::ending). A checker
// started by the contest's harness ends on the screen, in the result files and
// in its exit status; a judge program takes the same two endings, a verdict or
// a run-time error, to the judge's protocol instead. Both functions end the
// run and never return.
class RunEnding {
 public:
  // The message as the check gave it, cut; `line`, the message with its
  // points as the verdict line shows them.
  [[noreturn]] virtual void verdict(uint8_t points, std::string_view message, std::string_view line) = 0;
  [[noreturn]] virtual void run_time_error(const RunTimeErrorReport& report) = 0;

 protected:
  ~RunEnding() = default;
};

// The harness's ending: the run's own value for a checker the contest's
// harness starts, and the only one before a run exists (the usage, the
// process's preparation).
inline constexpr RunEnding* harness_ending = nullptr;

// Passes the screen's text on (a failure there is found here), then ends the
// run with the run-time error report when a code is pending in the I/O status.
void check_io(RunEnding* ending, SourceLocation where = SourceLocation::current());

// Ends the run with the run-time error report for `code` (error_report.h):
// under the harness's ending the screen is flushed, the report's line
// follows, and the code becomes the exit status; result files still open are
// not written out. A judge's ending takes the report instead.
[[noreturn]] void run_error(RunEnding* ending, int code, SourceLocation where = SourceLocation::current());

// The same for a step of the start-up or the verdict: the report's location
// is the step (run_step.h) instead of the source line.
void check_io(RunEnding* ending, RunStep step);
[[noreturn]] void run_error(RunEnding* ending, int code, RunStep step);

// Ends the run normally: the screen is flushed and closed, then the process exits.
[[noreturn]] void end_run(int status);

