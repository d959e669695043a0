#pragma once

#include <string>

#include "checker_names.h"
#include "checker_process.h"

// What one checker run gave, read back from its result files, its screen and
// its exit. Only the shapes a checker writes are accepted; anything else is a
// failure, never a guessed verdict.
struct CheckerOutcome {
  enum class Kind { verdict, run_time_error, failure } kind = Kind::failure;
  int points = 0;       // a verdict's points, 0 to 10
  std::string message;  // a verdict's message
  int code = 0;         // a run-time error's code
  std::string report;   // a run-time error's report line, or why there is no outcome
};

// No outcome, for `reason`.
CheckerOutcome failed_outcome(std::string reason);

// Reads the outcome of the run that ended with `ending` in `folder` (test 0),
// its screen in `screen_path`.
CheckerOutcome read_checker_outcome(const CheckerNames& names, const std::string& folder,
                                    const std::string& screen_path, const CheckerExit& ending, int time_bound_seconds);
