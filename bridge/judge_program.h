#pragma once

#include <string>

#include "run/checker_run.h"
#include "info_answer.h"
#include "judge_request.h"

// judge-<name>: one checker for a judge, the protocol told by the command
// line's words. Never returns.
[[noreturn]] void run_judge_program(const CheckerEntry& checker, int argc, char** argv);

// The exit status of a call that is refused (its words are at fault, or ask
// for the usage or the version among other words): a judge error in the
// problem-package protocol and in CMS, and testlib's FAIL elsewhere, so that
// no judge takes a mistyped call or a missing jury file for a verdict.
constexpr int refusal_status = 3;

// The steps every judge program takes, judge-bridge included:
// first answers --help, -h or --version anywhere (`program` and `usage` for them) and
// makes the standard descriptors safe; gives why standard input cannot be the
// team output, or "";
std::string start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage);
// then grades the parsed request, or reports why it cannot. Never returns.
[[noreturn]] void serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure);
