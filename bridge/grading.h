#pragma once

#include <string>

#include "checker_names.h"
#include "command_line.h"

// The grade of one team output, for either protocol to report.
struct Grade {
  enum class Kind { verdict, judge_error } kind = Kind::judge_error;
  int points = 0;       // 0 to 10
  std::string message;  // the checker's message, or the bridge's own for a run-time error on the output
  std::string line;     // the message with its points, as the checker's verdict line shows them
  std::string reason;   // a judge error: why there is no grade
};

// Grades the request's team output with `program` (the checker's path), in a
// private temporary folder removed before returning.
Grade grade_output(const BridgeRequest& request, const CheckerNames& names, const std::string& program);
