#pragma once

#include <string>

#include "command_line.h"
#include "grading.h"

// The problem-package output-validator protocol. Exit 42 accepts and 43
// rejects; feedback_dir/judgemessage.txt gets the verdict line and, with the
// flag `partial`, feedback_dir/score.txt the points of every accepted run.
// Exit 1 is a judge error, its reason in feedback_dir/judgeerror.txt and on
// standard output.
inline constexpr int kattis_accepted = 42;
inline constexpr int kattis_rejected = 43;
inline constexpr int kattis_judge_error = 1;

// Why `feedback_dir` cannot take the feedback files, or "".
std::string feedback_folder_failure(const std::string& feedback_dir);

[[noreturn]] void report_kattis_grade(const BridgeRequest& request, const Grade& grade);

// `feedback_dir` may be empty or unusable: the reason then goes to standard output only.
[[noreturn]] void report_kattis_judge_error(const std::string& feedback_dir, const std::string& reason);
