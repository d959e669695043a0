#pragma once

#include <string>

#include "run/checker_run.h"

// The grade of one team output, for either protocol to report.
struct Grade {
  enum class Kind { verdict, judge_error } kind = Kind::judge_error;
  int points = 0;       // 0 to the full mark
  std::string message;  // the check's message, or the judge program's own for a wrong answer by its bytes
  std::string line;     // the message with its points, as the verdict line shows them
  std::string reason;   // a judge error: why there is no grade
};

inline Grade judge_error(std::string reason) {
  Grade grade;
  grade.reason = std::move(reason);
  return grade;
}

// The points as a fraction of the full mark, in decimal, with as many digits
// as it takes and at least one: 7 of 10 is "0.7", the full mark "1.0".
inline std::string fraction_of_full_mark(int points) {
  std::string text = std::to_string(points / full_mark) + ".";
  int rest = points % full_mark;
  do {
    rest *= 10;
    text += static_cast<char>('0' + rest / full_mark);
    rest %= full_mark;
  } while (rest != 0 && text.size() < 12);
  return text;
}
