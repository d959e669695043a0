#pragma once

#include <string>

#include "grade.h"
#include "judge_request.h"

// The problem-package output-validator protocol. Exit 42 accepts and 43
// rejects; feedback_dir/judgemessage.txt gets the verdict line and, with the
// flag `partial`, feedback_dir/score.txt the points of every accepted run.
// Exit 1 is a judge error, its reason on one line in feedback_dir/judgeerror.txt
// and on standard error after "judge error: "; nothing goes to standard output.
inline constexpr int package_accepted = 42;
inline constexpr int package_rejected = 43;
inline constexpr int package_judge_error = 1;

[[noreturn]] void report_package_grade(const JudgeRequest& request, const Grade& grade);

// `feedback_dir` may be empty or unusable. `status` is package_judge_error,
// or refusal_status for a call refused (judge_request.h).
[[noreturn]] void report_package_judge_error(const std::string& feedback_dir, const std::string& reason,
                                             int status = package_judge_error);
