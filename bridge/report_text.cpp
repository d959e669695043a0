/*
 * Writes whole texts through write_out and flattens text to one line.
 */
#include "report_text.h"

#include "system/host.h"

bool write_text(int descriptor, const std::string& text) {
  std::size_t done = 0;
  return write_out(descriptor, reinterpret_cast<const unsigned char*>(text.data()), text.size(), done) == 0;
}

bool write_text_now(int descriptor, const std::string& text) {
  std::size_t done = 0;
  return write_out(descriptor, reinterpret_cast<const unsigned char*>(text.data()), text.size(), done, 0) == 0;
}

std::string one_line(std::string text) {
  for (char& byte : text) {
    // As a signed char, a byte such as 0xC3 would be negative, pass the test below 0x20 and become
    // '?'.
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7F) byte = '?';
  }
  return text;
}
