#include "run_end.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "io_status.h"
#include "process_exit.h"
#include "run_ending.h"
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

RunTimeErrorReport::RunTimeErrorReport(int code, SourceLocation where) {
  constexpr std::string_view head = "Runtime error ";
  for (const char c : head) bytes_[length_++] = c;
  const int shown = code < 0 ? 0 : code % 1000;
  bytes_[length_++] = static_cast<char>('0' + shown / 100);
  bytes_[length_++] = static_cast<char>('0' + shown / 10 % 10);
  bytes_[length_++] = static_cast<char>('0' + shown % 10);
  for (const char c : std::string_view(" at ")) bytes_[length_++] = c;
  put_hex4(&bytes_[length_], file_fingerprint(where.file_name()));
  length_ += 4;
  bytes_[length_++] = ':';
  put_hex4(&bytes_[length_], static_cast<uint16_t>(where.line()));
  length_ += 4;
  for (const char c : std::string_view(".\r\n")) bytes_[length_++] = c;
}

void run_error(int code, SourceLocation where) {
  if (RunEnding* ending = run_ending()) ending->run_time_error(code, where);
  close_screen();
  write_screen_directly(RunTimeErrorReport(code, where).with_line_end());
  exit_process(code & 0xFF);
}

void end_run(int status) {
  close_screen();
  exit_process(status);
}
