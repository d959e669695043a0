#include "text/text_writer.h"

#include <algorithm>
#include <cstring>

#include "text/decimal.h"
#include "status/io_status.h"

void write_bytes(TextWriter& out, std::string_view bytes) {
  if (io_pending()) return;
  if (!out.open_for_writing()) {
    set_io_status(code_not_open_for_output);
    return;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    if (out.held_ == out.out_capacity_ && !out.pass_on()) return;
    const std::size_t chunk = std::min(left, out.out_capacity_ - out.held_);
    std::memcpy(out.out_buffer_ + out.held_, data, chunk);
    out.held_ += chunk;
    data += chunk;
    left -= chunk;
  }
}

namespace {

void write_padding(TextWriter& out, std::size_t length, int width) {
  constexpr std::string_view spaces = "                                ";
  if (width <= 0 || static_cast<std::size_t>(width) <= length) return;
  for (std::size_t left = static_cast<std::size_t>(width) - length; left > 0;) {
    const std::size_t count = std::min(left, spaces.size());
    write_bytes(out, spaces.substr(0, count));
    left -= count;
  }
}

}  // namespace

void write_str(TextWriter& out, std::string_view text, int width) {
  write_padding(out, text.size(), width);
  write_bytes(out, text);
}

void write_char(TextWriter& out, char c, int width) { write_str(out, std::string_view(&c, 1), width); }

void write_int(TextWriter& out, int32_t n, int width) { write_str(out, DecimalText(n).view(), width); }

void write_line_end(TextWriter& out) { write_bytes(out, "\r\n"); }
