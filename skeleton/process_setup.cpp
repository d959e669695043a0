#include "process_setup.h"

#include "host_error.h"
#include "run_end.h"
#include "screen.h"
#include "standard_descriptors.h"

void prepare_process() {
  const int error = prepare_standard_descriptors();
  // The report reaches standard output when that one is open; a file opened
  // now could take the place of a closed one and receive the screen.
  if (error != 0) run_error(host_failure_code(error), RunStep::standard_descriptors);
  open_screen();
}
