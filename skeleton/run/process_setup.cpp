#include "run/process_setup.h"

#include "status/host_error.h"
#include "run/run_end.h"
#include "text/screen.h"
#include "run/standard_descriptors.h"

void prepare_process() {
  const int error = prepare_standard_descriptors();
  // The report reaches standard output when that one is open; a file opened
  // now could take the place of a closed one and receive the screen.
  if (error != 0) run_error(host_failure_code(error));
  open_screen();
}
