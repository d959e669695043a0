#include "run/standard_descriptors.h"

#include "run/run_end.h"
#include "status/io_status.h"
#include "text/screen.h"

void prepare_process() {
  const int error = prepare_standard_descriptors();
  // The report reaches standard output when that one is open; a file opened
  // now could take the place of a closed one and receive the screen.
  if (error != 0) run_error(harness_ending, host_failure_code(error), RunStep::standard_descriptors);
  open_screen();
}
