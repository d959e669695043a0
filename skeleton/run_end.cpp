#include "run_end.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "io_status.h"
#include "process_exit.h"
#include "screen.h"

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
  const auto folded = static_cast<uint16_t>(hash ^ (hash >> 16));
  // Segment 0 is kept for the steps of the start-up and the verdict.
  return folded == 0 ? 1 : folded;
}

void put_hex4(char* out, uint16_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

// "Runtime error NNN at SSSS:OOOO." with CR LF, then the exit.
[[noreturn]] void report_and_exit(int code, uint16_t segment, uint16_t offset) {
  close_screen();
  std::array<char, 48> report{};
  constexpr std::string_view head = "Runtime error ";
  std::size_t length = 0;
  for (const char c : head) report[length++] = c;
  const int shown = code < 0 ? 0 : code % 1000;
  report[length++] = static_cast<char>('0' + shown / 100);
  report[length++] = static_cast<char>('0' + shown / 10 % 10);
  report[length++] = static_cast<char>('0' + shown % 10);
  for (const char c : std::string_view(" at ")) report[length++] = c;
  put_hex4(&report[length], segment);
  length += 4;
  report[length++] = ':';
  put_hex4(&report[length], offset);
  length += 4;
  for (const char c : std::string_view(".\r\n")) report[length++] = c;
  write_screen_directly(std::string_view(report.data(), length));
  exit_process(code & 0xFF);
}

}  // namespace

void check_io(SourceLocation where) {
  flush_screen();
  if (io_pending()) run_error(io_result(), where);
}

// A source location: the file's fingerprint and the check's line.
void run_error(int code, SourceLocation where) {
  report_and_exit(code, file_fingerprint(where.file_name()), static_cast<uint16_t>(where.line()));
}

void check_io(RunStep step) {
  flush_screen();
  if (io_pending()) run_error(io_result(), step);
}

// A step: segment 0, which no file's fingerprint takes, and the step's number.
void run_error(int code, RunStep step) { report_and_exit(code, 0, static_cast<uint16_t>(step)); }

void end_run(int status) {
  close_screen();
  exit_process(status);
}
