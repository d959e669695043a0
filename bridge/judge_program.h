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

// When the command line asks for it, answers --help or -h with `usage` and
// --version with `program` and the version, on the judge's standard output,
// and ends the run; otherwise returns. As the whole command line the run
// exits 0; among other words it is no grade, and exits `status_among_words`,
// the failure status of the program's protocol, so that a judge that passed
// it never reads a verdict.
void answer_info_request_if_asked(int argc, char** argv, const std::string& program, const std::string& usage,
                                  int status_among_words);

// The status a judge error of the parsed request ends with, at the time
// bound too: refusal_status for a call refused, else its protocol's.
int time_bound_status(const ParsedRequest& parsed);

// Reports why the parsed call is refused (its failure), as its protocol
// reports a judge error, and exits refusal_status. Never returns.
[[noreturn]] void refuse_judge_request(const ParsedRequest& parsed);

// The steps every judge program takes, judge-bridge included:
// first answers --help, -h or --version anywhere (`program` and `usage` for them) and
// makes the standard descriptors safe; gives why standard input cannot be the
// team output, or "";
std::string start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage);
// then grades the parsed request, or reports why it cannot. Never returns.
[[noreturn]] void serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure);
