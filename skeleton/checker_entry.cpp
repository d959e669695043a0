#include "checker_entry.h"

#include <unistd.h>

#include <cstdlib>

void run_checker_program(const CheckerEntry& checker, int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, *checker.config, argc, argv);
  checker.enter(run);
  std::abort();  // an entry never returns
}

void run_checker_on_files(const CheckerEntry& checker, TestRun& run, int input, int reference, int output,
                          MissingNumber judge_files) {
  run.test_number = 0;
  run.files_given = true;
  if (checker.config->input_name.empty()) {
    close(input);
  } else {
    open_read_descriptor(run.input, input, judge_files);
  }
  open_read_descriptor(run.reference, reference, judge_files);
  // The team's output ends where it ends: a number missing there is the
  // contestant's, read as the contest's rules read it.
  open_read_descriptor(run.output, output, MissingNumber::reads_zero);
  checker.enter(run);
  std::abort();  // an entry never returns
}
