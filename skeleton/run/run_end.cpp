#include "run/run_end.h"

#include "run/process_exit.h"
#include "status/error_report.h"
#include "status/io_status.h"
#include "text/screen.h"
#include "text/short_text.h"

VerdictText::VerdictText(std::string_view message, uint8_t points) {
  const auto put = [this](std::string_view text) {
    for (const char c : text) bytes_[length_++] = c;
  };
  put(message.substr(0, max_message_length));
  message_length_ = length_;
  put(" ");
  put(DecimalText(points).view());
  put(points_word);
}

namespace {

// The report's line to the screen, then the exit; a judge program's ending
// takes it instead.
[[noreturn]] void report_and_exit(RunEnding* ending, const RunTimeErrorReport& report) {
  if (ending != harness_ending) ending->run_time_error(report);
  close_screen();
  write_screen_directly(report.with_line_end());
  exit_process(report.code() & 0xFF);
}

}  // namespace

void check_io(RunEnding* ending, SourceLocation where) {
  flush_screen();
  if (io_pending()) run_error(ending, io_result(), where);
}

void run_error(RunEnding* ending, int code, SourceLocation where) {
  report_and_exit(ending, RunTimeErrorReport(code, where));
}

void check_io(RunEnding* ending, RunStep step) {
  flush_screen();
  if (io_pending()) run_error(ending, io_result(), step);
}

void run_error(RunEnding* ending, int code, RunStep step) { report_and_exit(ending, RunTimeErrorReport(code, step)); }

void end_run(int status) {
  close_screen();
  exit_process(status);
}
