#include "checker_drivers.h"

#include "checker_registry.h"
#include "status/io_status.h"
#include "run/process_exit.h"

namespace {

// The process's end, turned into a return to the fuzzer.
struct ProcessEnd {
  int status;
};

}  // namespace

void exit_process(int status) { throw ProcessEnd{status}; }

const CheckerEntry& registered_checker(std::string_view name) {
  for (const CheckerEntry& entry : checker_registry) {
    if (entry.name == name) return entry;
  }
  __builtin_trap();  // a fuzz target names a checker of the registry
}

int until_process_end(const std::function<void()>& body) {
  // A run that ended in the report left its code pending; a process starts clear.
  io_result();
  try {
    body();
  } catch (const ProcessEnd& end) {
    return end.status;
  }
  __builtin_trap();  // the body never returns
}

// As the program's main does. The run is a local here, so that its files are
// released when it returns to the fuzzer.
int run_driven(std::string_view name, int argc, char** argv) {
  const CheckerEntry& checker = registered_checker(name);
  // A run that ended in the report left its code pending; a process starts clear.
  io_result();
  TestRun run;
  return run_checker_program(checker, run, argc, argv);
}
