#pragma once

#include <string>

// The grade of one team output, for either protocol to report.
struct Grade {
  enum class Kind { verdict, judge_error } kind = Kind::judge_error;
  int points = 0;       // 0 to 10
  std::string message;  // the check's message, or the judge program's own for a wrong answer by its bytes
  std::string line;     // the message with its points, as the verdict line shows them
  std::string reason;   // a judge error: why there is no grade
};

inline Grade judge_error(std::string reason) {
  Grade grade;
  grade.reason = std::move(reason);
  return grade;
}
