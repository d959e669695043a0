#include "io_status.h"

namespace {

int16_t pending_code = 0;

}  // namespace

void set_io_status(int16_t code) { pending_code = code; }

bool io_pending() { return pending_code != 0; }

int16_t io_result() {
  const int16_t code = pending_code;
  pending_code = 0;
  return code;
}
