#pragma once

#include <cstddef>
#include <cstdint>
#include "system/text_view.h"

#include "status/error_report.h"
#include "status/run_step.h"
#include "status/source_location.h"

// The two ways a run ends, a verdict or a run-time error. Each is a value that
// goes back to whoever started the run, the contest's main or a judge's
// grading, which shows it and ends the process; nothing below them does.

constexpr std::size_t max_message_length = 255;

// A verdict: its points and its message. As its lines show it: after "Test N "
// on the screen and in the score sheet, "MESSAGE POINTS puncte"; in the
// tally, "POINTS N". The message is cut to max_message_length here, the one
// place that cuts it.
constexpr TextView points_word = " puncte";
class Verdict {
 public:
  Verdict(uint8_t points, TextView message);
  uint8_t points() const { return points_; }
  TextView message() const { return {bytes_, message_length_}; }
  // The message with its points, "MESSAGE POINTS puncte".
  TextView line() const { return {bytes_, length_}; }

 private:
  uint8_t points_;
  char bytes_[max_message_length + 16];
  std::size_t length_ = 0;
  std::size_t message_length_ = 0;
};

// The run-time error that stopped a run, or none. The first failure found
// (check_io, run_error) is the run's error, and the I/O status is left pending
// with a code, so that from then on every read and write of the run does
// nothing and every end test is true; the run's steps that would act
// whatever the status holds (the opening of the output and the input) do
// nothing either. A check then runs through to a verdict of no account:
// whoever started the run takes the error instead.
class RunError {
 public:
  bool failed() const { return failed_; }
  const RunTimeErrorReport& report() const { return report_; }
  // Keeps `report` unless the run has failed already.
  void record(const RunTimeErrorReport& report);

 private:
  bool failed_ = false;
  RunTimeErrorReport report_;
};

// Passes the screen's text on (a failure there is found here), then records a
// code pending in the I/O status as the run's error, at `where`. False when the
// run has failed, now or before.
bool check_io(RunError& error, SourceLocation where = SourceLocation::current());

// Records run-time error `code` (error_report.h) as the run's error. Gives
// the verdict of no account that a check returns when it stops there:
// `return run_error(run.error, code);`.
Verdict run_error(RunError& error, int code, SourceLocation where = SourceLocation::current());

// The same for a step of the start-up or the verdict: the report's location
// is the step (run_step.h) instead of the source line.
bool check_io(RunError& error, RunStep step);
void run_error(RunError& error, int code, RunStep step);

// The end of a run that the contest's harness started: the screen's text is
// passed on and the screen closed; after a run-time error its report's line
// follows (result files still open are not written out). Gives the exit
// status: 0, or the error's code.
int end_run(const RunError& error);
