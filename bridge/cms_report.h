#pragma once

#include <string>

#include "grade.h"

// The CMS checker protocol: the score from 0.0 to 1.0 (points / 10) on the
// first line of standard output, the message on the first line of standard
// error, exit 0. A judge error exits 1 with its reason on one line of
// standard error and nothing on standard output.
constexpr int cms_judge_error = 1;

[[noreturn]] void report_cms_grade(const Grade& grade);
[[noreturn]] void report_cms_judge_error(const std::string& reason);
