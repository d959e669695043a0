#include "io_status.h"

namespace {

int16_t pending_code = 0;
bool screen_text_waiting = false;

}  // namespace

void set_io_status(int16_t code) { pending_code = code; }

bool io_pending() { return pending_code != 0; }

void note_screen_text(bool waiting) { screen_text_waiting = waiting; }

bool screen_holds_text() { return screen_text_waiting; }

int16_t io_result() {
  const int16_t code = pending_code;
  pending_code = 0;
  return code;
}
