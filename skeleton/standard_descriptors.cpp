/*
 * Fills closed standard descriptors with /dev/null and makes two fatal signals ordinary write
 * errors.
 */
#include "standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

void prepare_standard_descriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    // Going upward, the lowest free number is normally `descriptor` itself, needing no dup2.
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}
