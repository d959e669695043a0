#include "run/checker_run.h"

#include "run/run_end.h"
#include "status/io_status.h"
#include "system/host.h"

void open_input(TestRun& run, TextView name, SourceLocation where) {
  if (run.error.failed() || run.by_name == nullptr) return;
  run.by_name->open_input(run, name, where);
}

bool open_output(TestRun& run, const CheckerConfig& config) {
  run.score = full_mark;
  if (run.error.failed()) return false;
  if (run.by_name == nullptr) return true;
  return run.by_name->open_output(run, config);
}

Verdict absence_verdict(const CheckerConfig& config) { return Verdict(0, config.absence_message); }

CheckOutcome run_checker_on_files(const CheckerEntry& checker, TestRun& run, GivenFiles files, ReadRules judge_files) {
  run.test_number = 0;
  run.by_name = nullptr;
  run.error = RunError();
  if (checker.config->input_name.empty()) {
    close_descriptor(files.input);
  } else {
    open_read_descriptor(run.input, files.input, judge_files);
  }
  open_read_descriptor(run.reference, files.reference, judge_files);
  // The team's output ends where it ends: a number missing there is the
  // contestant's, read as the contest's rules read it.
  open_read_descriptor(run.output, files.output, {judge_files.line_ends, MissingNumber::reads_zero});
  const Verdict verdict = checker.enter(run);
  // A read that failed unguarded is the run's end, as in the harness.
  check_io(run.error, RunStep::verdict_line);
  io_result();
  return {verdict, run.error};
}
