#pragma once

#include "judge_protocol.h"

// The problem-package output-validator protocol:
//   judge_input judge_answer feedback_dir [partial] [raw] < team_output
// Exit 42 accepts and 43 rejects; feedback_dir/judgemessage.txt gets the
// verdict line and, with the flag `partial`, feedback_dir/score.txt the
// points of every accepted run. Exit 1 is a judge error (3 a call refused),
// its reason on one line in feedback_dir/judgeerror.txt when the folder can
// take it, and on standard error after "judge error: "; nothing goes to
// standard output.
constexpr int package_accepted = 42;
constexpr int package_rejected = 43;
constexpr int package_judge_error = 1;

extern const JudgeProtocol package_protocol;
