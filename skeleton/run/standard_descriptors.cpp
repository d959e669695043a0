#include "run/standard_descriptors.h"

#include "run/run_end.h"
#include "status/io_status.h"
#include "text/screen.h"

bool prepare_process(RunError& error) {
  const int failure = prepare_standard_descriptors();
  // The report reaches standard output when that one is open; a file opened
  // now could take the place of a closed one and receive the screen.
  if (failure != 0) {
    run_error(error, host_failure_code(failure), RunStep::standard_descriptors);
    return false;
  }
  open_screen();
  return true;
}
