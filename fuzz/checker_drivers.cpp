#include "checker_drivers.h"

#include "checker_entry.h"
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

// Each as its program's main does (checker_entry.cpp). The run is a local
// here, so that its files are released when the process's end unwinds back
// to the fuzzer.
void drive_checker(const CheckerEntry& checker, int argc, char** argv) {
  TestRun run;
  start_test_run(run, *checker.config, argc, argv);
  checker.enter(run);
}

void drive_tavik(int argc, char** argv) { drive_checker({"tavik", &tavik_config, &enter_tavik}, argc, argv); }
void drive_zarpa(int argc, char** argv) { drive_checker({"zarpa", &zarpa_config, &enter_zarpa}, argc, argv); }
void drive_olmo(int argc, char** argv) { drive_checker({"olmo", &olmo_config, &enter_olmo}, argc, argv); }
void drive_vilmak(int argc, char** argv) { drive_checker({"vilmak", &vilmak_config, &enter_vilmak}, argc, argv); }
