#include "run/checker_run.h"

#include <cstdlib>

#include "run/run_end.h"
#include "status/io_status.h"
#include "system/host.h"
#include "text/short_text.h"

void open_input(TestRun& run, TextView name, SourceLocation where) {
  if (run.input.mode() == FileMode::reading) return;
  if (run.by_name == nullptr) std::abort();  // a judge's run holds its files open from its start
  run.by_name->open_input(run, name, where);
}

void open_output(TestRun& run, const CheckerConfig& config) {
  run.score = full_mark;
  if (run.output.mode() == FileMode::reading) return;
  if (run.by_name == nullptr) std::abort();
  run.by_name->open_output(run, config);
}

VerdictText::VerdictText(TextView message, uint8_t points) {
  const auto put = [this](TextView text) {
    for (const char c : text) bytes_[length_++] = c;
  };
  put(message.substr(0, max_message_length));
  message_length_ = length_;
  put(" ");
  put(DecimalText(points).view());
  put(points_word);
}

void report_verdict(TestRun& run, uint8_t points, TextView message) {
  const VerdictText verdict(message, points);
  if (run.ending == harness_ending) std::abort();  // every run's start says where it ends
  // A read that failed unguarded is the run's end; the screen's text is
  // passed on with the verdict's line, in one write.
  if (io_pending()) run_error(run.ending, io_result(), RunStep::verdict_line);
  run.ending->verdict(points, verdict.message(), verdict.view());
  std::abort();  // an ending never returns
}

void run_checker_on_files(const CheckerEntry& checker, TestRun& run, GivenFiles files, ReadRules judge_files,
                          RunEnding* ending) {
  run.test_number = 0;
  run.ending = ending;
  run.by_name = nullptr;
  if (checker.config->input_name.empty()) {
    close_descriptor(files.input);
  } else {
    open_read_descriptor(run.input, files.input, judge_files);
  }
  open_read_descriptor(run.reference, files.reference, judge_files);
  // The team's output ends where it ends: a number missing there is the
  // contestant's, read as the contest's rules read it.
  open_read_descriptor(run.output, files.output, {judge_files.line_ends, MissingNumber::reads_zero});
  checker.enter(run);
  std::abort();  // an entry never returns
}
