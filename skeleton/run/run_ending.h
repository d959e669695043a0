#pragma once

#include <cstdint>
#include <string_view>

#include "status/error_report.h"

// Where a run's end goes. A checker started by the contest's harness ends on
// the screen, in the result files and in its exit status; a judge program
// takes the same two endings, a verdict or a run-time error, to the judge's
// protocol instead. Both functions end the run and never return.
class RunEnding {
 public:
  [[noreturn]] virtual void verdict(uint8_t points, std::string_view message) = 0;
  [[noreturn]] virtual void run_time_error(const RunTimeErrorReport& report) = 0;

 protected:
  ~RunEnding() = default;
};

// The ending of the process's runs; nullptr, the default, is the harness's.
void set_run_ending(RunEnding* ending);
RunEnding* run_ending();
