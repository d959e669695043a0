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

int run_checker(void (*drive)(int argc, char** argv), int argc, char** argv) {
  // A run that ended in the report left its code pending; a process starts clear.
  io_result();
  try {
    drive(argc, argv);
  } catch (const ProcessEnd& end) {
    return end.status;
  }
  __builtin_trap();  // a check never returns
}

// Each as its main.cpp.
void drive_tavik(int argc, char** argv) { check_tavik(start_test_run(tavik_config, argc, argv)); }
void drive_zarpa(int argc, char** argv) { check_zarpa(start_test_run(zarpa_config, argc, argv)); }
void drive_olmo(int argc, char** argv) { check_olmo(start_test_run(olmo_config, argc, argv)); }
void drive_vilmak(int argc, char** argv) { check_vilmak(start_test_run(vilmak_config, argc, argv)); }
