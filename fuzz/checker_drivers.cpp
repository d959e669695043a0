#include "checker_drivers.h"

#include "io_status.h"
#include "olmo.h"
#include "process_exit.h"
#include "tavik.h"
#include "vilmak.h"
#include "zarpa.h"

namespace {

// The process's end, turned into a return to the fuzzer.
struct ProcessEnd {
  int status;
};

}  // namespace

void exit_process(int status) { throw ProcessEnd{status}; }

int run_driven(void (*drive)(int argc, char** argv), int argc, char** argv) {
  // A run that ended in the report left its code pending; a process starts clear.
  io_result();
  try {
    drive(argc, argv);
  } catch (const ProcessEnd& end) {
    return end.status;
  }
  __builtin_trap();  // a check never returns
}

// Each as its main.cpp. The run is a local here, so that its files are
// released when the process's end unwinds back to the fuzzer.
void drive_tavik(int argc, char** argv) {
  TestRun run;
  start_test_run(run, tavik_config, argc, argv);
  const TavikInput input = read_tavik_input(run);
  open_output(run, tavik_config);
  check_tavik(run, input);
}

void drive_zarpa(int argc, char** argv) {
  TestRun run;
  start_test_run(run, zarpa_config, argc, argv);
  open_output(run, zarpa_config);
  check_zarpa(run);
}

void drive_olmo(int argc, char** argv) {
  TestRun run;
  start_test_run(run, olmo_config, argc, argv);
  open_output(run, olmo_config);
  check_olmo(run);
}

void drive_vilmak(int argc, char** argv) {
  TestRun run;
  start_test_run(run, vilmak_config, argc, argv);
  open_output(run, vilmak_config);
  check_vilmak(run);
}
