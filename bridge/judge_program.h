#pragma once

#include <string>

#include "run/checker_run.h"
#include "judge_request.h"

// judge-<name>: one checker for a judge, the protocol told by the command
// line's words. Never returns.
[[noreturn]] void run_judge_program(const CheckerEntry& checker, int argc, char** argv);

// A judge never passes --help, -h or --version, so a person who writes one
// anywhere on the command line is asking how to call the program, not to
// grade: the usage (--help or -h, which win) or the version.
InfoRequest info_request_anywhere(int argc, char** argv);

// --help or -h answered with `usage`, --version with `program` and the
// version, on standard output. Never returns. As the whole command line
// (`alone`) the run exits 0; among other words it is no grade, and exits
// `status_among_words`, the failure status of the program's protocol, so
// that a judge that passed it never reads a verdict.
[[noreturn]] void answer_info_request(InfoRequest info, const std::string& program, const std::string& usage,
                                      int status_among_words, bool alone);

// The steps every judge program takes, judge-bridge included:
// first answers --help, -h or --version anywhere (`program` and `usage` for them) and
// makes the standard descriptors safe; gives why standard input cannot be the
// team output, or "";
std::string start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage);
// then grades the parsed request, or reports why it cannot. Never returns.
[[noreturn]] void serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure);
