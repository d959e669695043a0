#pragma once

#include <string>

#include "run/checker_run.h"
#include "judge_request.h"

// judge-<name>: one checker for a judge, the protocol told by the command
// line's words. Never returns.
[[noreturn]] void run_judge_program(const CheckerEntry& checker, int argc, char** argv);

// --help or -h answered with `usage`, --version with `program` and the
// version, on standard output. Never returns.
[[noreturn]] void answer_info_request(InfoRequest info, const std::string& program, const std::string& usage);

// The steps every judge program takes, judge-bridge included:
// first answers --help, -h or --version (`program` and `usage` for them) and
// makes the standard descriptors safe; gives why standard input cannot be the
// team output, or "";
std::string start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage);
// then grades the parsed request, or reports why it cannot. Never returns.
[[noreturn]] void serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure);
