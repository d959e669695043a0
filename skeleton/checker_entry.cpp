#include "checker_entry.h"

#include <cstdlib>

void run_checker_program(const CheckerEntry& checker, int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, *checker.config, argc, argv);
  checker.enter(run);
  std::abort();  // an entry never returns
}
