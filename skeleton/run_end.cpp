#include "run_end.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "io_status.h"
#include "process_exit.h"
#include "text_file.h"

namespace {

// A 16-bit fingerprint of the source file's base name, so that the location
// tells which file of the program the failing check is in.
uint16_t file_fingerprint(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

void put_hex4(char* out, uint16_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

void check_io(SourceLocation where) {
  flush_screen();
  if (io_pending()) run_error(io_result(), where);
}

void run_error(int code, SourceLocation where) {
  close_screen();
  // "Runtime error NNN at FFFF:LLLL." with CR LF: file fingerprint and line.
  std::array<char, 48> report{};
  constexpr std::string_view head = "Runtime error ";
  std::size_t length = 0;
  for (const char c : head) report[length++] = c;
  const int shown = code < 0 ? 0 : code % 1000;
  report[length++] = static_cast<char>('0' + shown / 100);
  report[length++] = static_cast<char>('0' + shown / 10 % 10);
  report[length++] = static_cast<char>('0' + shown % 10);
  for (const char c : std::string_view(" at ")) report[length++] = c;
  put_hex4(&report[length], file_fingerprint(where.file_name()));
  length += 4;
  report[length++] = ':';
  put_hex4(&report[length], static_cast<uint16_t>(where.line()));
  length += 4;
  for (const char c : std::string_view(".\r\n")) report[length++] = c;
  write_screen_directly(std::string_view(report.data(), length));
  exit_process(code & 0xFF);
}

void end_run(int status) {
  close_screen();
  exit_process(status);
}
