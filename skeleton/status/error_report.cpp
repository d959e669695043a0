#include "status/error_report.h"

namespace {

// A 16-bit fingerprint of the source file's base name, so that the location
// tells which file of the program the failing check is in.
uint16_t file_fingerprint(TextView path) {
  const auto slash = path.find_last_of('/');
  if (slash != TextView::npos) path.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  const auto folded = static_cast<uint16_t>(hash ^ (hash >> 16));
  // Segment 0 is kept for the steps of the start-up and the verdict.
  return folded == 0 ? 1 : folded;
}

void put_hex4(char* out, uint16_t value) {
  constexpr TextView digits = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

}  // namespace

RunTimeErrorReport::RunTimeErrorReport(int code, SourceLocation where)
    : RunTimeErrorReport(code, file_fingerprint(where.file_name()), static_cast<uint16_t>(where.line())) {}

RunTimeErrorReport::RunTimeErrorReport(int code, RunStep step)
    : RunTimeErrorReport(code, 0, static_cast<uint16_t>(step)) {}

RunTimeErrorReport::RunTimeErrorReport(int code, uint16_t segment, uint16_t offset) : code_(code) {
  const auto put = [this](TextView text) {
    for (const char c : text) bytes_[length_++] = c;
  };
  put("Runtime error ");
  const int shown = code < 0 ? 0 : code % 1000;
  bytes_[length_++] = static_cast<char>('0' + shown / 100);
  bytes_[length_++] = static_cast<char>('0' + shown / 10 % 10);
  bytes_[length_++] = static_cast<char>('0' + shown % 10);
  put(" at ");
  put_hex4(&bytes_[length_], segment);
  length_ += 4;
  put(":");
  put_hex4(&bytes_[length_], offset);
  length_ += 4;
  put(".\r\n");
}
