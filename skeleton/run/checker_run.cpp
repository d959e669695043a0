#include "run/checker_run.h"

#include <unistd.h>

#include <cstdlib>

#include "result_files/result_file.h"
#include "run/standard_descriptors.h"
#include "run/run_end.h"
#include "run/usage.h"
#include "status/io_status.h"
#include "text/short_text.h"

void open_input(TestRun& run, TextView name, SourceLocation where) {
  if (run.input.mode() == FileMode::reading) return;
  assign(run.input, name);
  open_read(run.input);
  check_io(run.ending, where);
}

void open_output(TestRun& run, const CheckerConfig& config) {
  run.score = full_mark;
  if (run.output.mode() == FileMode::reading) return;
  assign(run.output, config.output_name);
  const ReadOpen opened = open_read(run.output);
  const int16_t output_code = io_result();
  // A directory that cannot be listed may hide the output under another
  // spelling: that is the harness's doing, not an absent answer.
  if (opened == ReadOpen::folder_not_listed) run_error(run.ending, output_code, RunStep::output_name);
  // Too many open files, or no memory, is the harness's limit, not the contestant's doing.
  if (output_code == code_too_many_open_files || output_code == code_heap_overflow) {
    run_error(run.ending, output_code, RunStep::output);
  }
  if (output_code != 0 || is_reference_or_input(run, config)) report_verdict(run, 0, config.absence_message);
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
  if (run.ending != harness_ending) {
    // A read that failed unguarded is the run's end, as in the harness.
    check_io(run.ending, RunStep::verdict_line);
    run.ending->verdict(points, verdict.message(), verdict.view());
  }

  TextWriter* const lines[] = {&screen(), &run.score_sheet};
  for (TextWriter* file : lines) {
    write_str(*file, "Test ");
    write_int(*file, run.test_number);
    write_char(*file, ' ');
    write_str(*file, verdict.view());
    write_line_end(*file);
    check_io(run.ending, RunStep::verdict_line);
  }

  write_int(run.tally, points);
  write_char(run.tally, ' ');
  write_int(run.tally, run.test_number);
  write_line_end(run.tally);
  check_io(run.ending, RunStep::tally_line);

  // Both lines or neither: a harness that grades the test again must not
  // find it counted twice.
  close_pair(run.tally, run.score_sheet);
  check_io(run.ending, RunStep::result_close);
  end_run(0);
}

void run_checker_on_files(const CheckerEntry& checker, TestRun& run, GivenFiles files, ReadRules judge_files,
                          RunEnding* ending) {
  run.test_number = 0;
  run.ending = ending;
  if (checker.config->input_name.empty()) {
    close(files.input);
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
