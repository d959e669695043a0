#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include "system/text_view.h"

#include "status/run_step.h"
#include "status/source_location.h"

// The run-time error report's line, "Runtime error NNN at SSSS:OOOO." and
// CR LF: the code as three digits, then the location as two groups of four
// upper-case hexadecimal digits. A source location gives a fingerprint of the
// failing check's file and its line; a step of the start-up or the verdict
// (run_step.h) gives segment 0, which no file's fingerprint takes, and the
// step's number.
class RunTimeErrorReport {
 public:
  // No error: code 0, at 0000:0000.
  RunTimeErrorReport() : RunTimeErrorReport(0, 0, 0) {}
  RunTimeErrorReport(int code, SourceLocation where);
  RunTimeErrorReport(int code, RunStep step);

  int code() const { return code_; }
  // The line without its CR LF.
  TextView line() const { return {bytes_.data(), length_ - 2}; }
  TextView with_line_end() const { return {bytes_.data(), length_}; }

 private:
  RunTimeErrorReport(int code, uint16_t segment, uint16_t offset);

  int code_;
  std::array<char, 48> bytes_{};
  std::size_t length_ = 0;
};
