/*
 * Gathers text, characters, integers and line ends as bytes in a writer's buffer. All of them go
 * through write_bytes, which keeps the pending-status check and the open check in one place.
 */
#include "text/text_writer.h"

#include <algorithm>
#include <cstring>

#include "text/short_text.h"
#include "status/io_status.h"

void write_bytes(TextWriter& out, TextView bytes) {
  if (io_pending()) return;
  if (!out.open_for_writing()) {
    set_io_status(code_not_open_for_output);
    return;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    // A full buffer is emptied when more bytes arrive, so text that exactly fills it stays held.
    if (out.held_ == out.out_capacity_ && !out.pass_on()) return;
    const std::size_t chunk = std::min(left, out.out_capacity_ - out.held_);
    std::memcpy(out.out_buffer_ + out.held_, data, chunk);
    out.held_ += chunk;
    data += chunk;
    left -= chunk;
  }
}

void write_str(TextWriter& out, TextView text) { write_bytes(out, text); }

void write_char(TextWriter& out, char c) { write_bytes(out, TextView(&c, 1)); }

void write_int(TextWriter& out, int32_t n) { write_bytes(out, DecimalText(n).view()); }

void write_line_end(TextWriter& out) { write_bytes(out, "\r\n"); }
