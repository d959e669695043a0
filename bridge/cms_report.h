#pragma once

#include <string>

#include "grade.h"

// The CMS checker protocol: the score from 0.0 to 1.0 (points / 10) on the
// first line of standard output, the message on the first line of standard
// error, exit 0. A judge error exits 1 with its reason on one line of
// standard error and nothing on standard output.
inline constexpr int cms_judge_error = 1;

// The message is written first and the score after it, so that a message
// that cannot be written (standard error full, its reader gone, or closed
// when the program started) leaves standard output empty: a judge error.
[[noreturn]] void report_cms_grade(const Grade& grade);
// `status` is cms_judge_error, or refusal_status for a call refused
// (judge_request.h).
[[noreturn]] void report_cms_judge_error(const std::string& reason, int status = cms_judge_error);
