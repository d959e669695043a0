#include "run/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "run/run_end.h"
#include "status/io_status.h"
#include "text/screen.h"

namespace {

// Opens /dev/null on a closed descriptor; 0 or the host's error number.
int fill_with_null(int descriptor) {
  const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
  if (opened < 0) return errno;
  if (opened == descriptor) return 0;
  const int error = dup2(opened, descriptor) == descriptor ? 0 : errno;
  close(opened);
  return error;
}

}  // namespace

int prepare_standard_descriptors() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    const int error = fill_with_null(descriptor);
    if (error != 0) return error;
  }
  return 0;
}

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
