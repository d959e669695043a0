#include "run/checker_entry.h"

#include <unistd.h>

#include <cstdlib>

void run_checker_program(const CheckerEntry& checker, int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, *checker.config, argc, argv);
  checker.enter(run);
  std::abort();  // an entry never returns
}

void run_checker_on_files(const CheckerEntry& checker, TestRun& run, int input, int reference, int output) {
  run.test_number = 0;
  run.files_given = true;
  if (checker.config->input_name.empty()) {
    close(input);
  } else {
    open_read_descriptor(run.input, input);
  }
  open_read_descriptor(run.reference, reference);
  open_read_descriptor(run.output, output);
  checker.enter(run);
  std::abort();  // an entry never returns
}
