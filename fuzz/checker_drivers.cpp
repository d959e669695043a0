#include "checker_drivers.h"

#include "checker_registry.h"
#include "status/io_status.h"
#include "run/process_exit.h"

namespace {

// The process's end, turned into a return to the fuzzer.
struct ProcessEnd {
  int status;
};

const CheckerEntry& registered(std::string_view name) {
  for (const CheckerEntry& entry : checker_registry) {
    if (entry.name == name) return entry;
  }
  __builtin_trap();  // a fuzz target names a checker of the registry
}

// As the program's main does (run_checker_program). The run is a local here,
// so that its files are released when the process's end unwinds back to the
// fuzzer.
void drive(const CheckerEntry& checker, int argc, char** argv) {
  TestRun run;
  start_test_run(run, *checker.config, argc, argv);
  checker.enter(run);
}

}  // namespace

void exit_process(int status) { throw ProcessEnd{status}; }

int run_driven(std::string_view name, int argc, char** argv) {
  const CheckerEntry& checker = registered(name);
  // A run that ended in the report left its code pending; a process starts clear.
  io_result();
  try {
    drive(checker, argc, argv);
  } catch (const ProcessEnd& end) {
    return end.status;
  }
  __builtin_trap();  // a check never returns
}
