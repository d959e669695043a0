/*
 * Builds a verdict's text and keeps the run's first error. check_io turns a pending I/O code into
 * that error, run_error records one directly, and end_run prints the report and derives the exit
 * status from it.
 */
#include "run/run_end.h"

#include "status/error_report.h"
#include "status/io_status.h"
#include "text/screen.h"
#include "text/short_text.h"

// The 16 spare bytes hold the tail, at most 11: a space, three digits and " puncte". Verdict(10,
// "OK") gives "OK 10 puncte", with message_length_ 2 and length_ 12.
Verdict::Verdict(uint8_t points, TextView message) : points_(points) {
  const auto put = [this](TextView text) {
    for (const char c : text) bytes_[length_++] = c;
  };
  put(message.substr(0, max_message_length));
  message_length_ = length_;
  put(" ");
  put(DecimalText(points).view());
  put(points_word);
}

void RunError::record(const RunTimeErrorReport& report) {
  if (failed_) return;
  failed_ = true;
  report_ = report;
}

namespace {

// The pending code, left pending: the run does nothing more.
int16_t code_left_pending() {
  // io_result clears the status as it reads it, so the code must be put back.
  const int16_t code = io_result();
  set_io_status(code);
  return code;
}

// The code stays pending: the run does nothing more.
void fail_run(RunError& error, int code, const RunTimeErrorReport& report) {
  // The status takes the newest code, while record keeps the first report: the two can differ
  // after a second failure.
  set_io_status(static_cast<int16_t>(code));
  error.record(report);
}

}  // namespace

bool check_io(RunError& error, SourceLocation where) {
  flush_screen();
  if (io_pending()) error.record(RunTimeErrorReport(code_left_pending(), where));
  return !error.failed();
}

Verdict run_error(RunError& error, int code, SourceLocation where) {
  fail_run(error, code, RunTimeErrorReport(code, where));
  return Verdict(0, "");
}

bool check_io(RunError& error, RunStep step) {
  flush_screen();
  if (io_pending()) error.record(RunTimeErrorReport(code_left_pending(), step));
  return !error.failed();
}

void run_error(RunError& error, int code, RunStep step) { fail_run(error, code, RunTimeErrorReport(code, step)); }

int end_run(const RunError& error) {
  // Closing first puts the buffered text ahead of the report, which is then written directly.
  close_screen();
  if (!error.failed()) return 0;
  write_screen_directly(error.report().with_line_end());
  return error.report().code() & 0xFF;
}
