#include "checker_drivers.h"

#include "checker_registry.h"
#include "status/io_status.h"

const CheckerEntry& registered_checker(std::string_view name) {
  for (const CheckerEntry& entry : checker_registry) {
    if (entry.name == name) return entry;
  }
  __builtin_trap();  // a fuzz target names a checker of the registry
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
