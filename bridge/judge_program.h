#pragma once

#include <string>
#include "system/text_view.h"

#include "run/checker_run.h"
#include "info_answer.h"
#include "judge_request.h"

// How a judge program of one checker reads its call: judge-<name>'s, the
// protocol told by the command line's words (judge_name_command_line.h), or a
// package's validator's, the package protocol alone (package_command_line.h).
struct JudgeForm {
  std::string (*usage)(TextView checker);
  ParsedRequest (*parse)(const CheckerEntry& checker, int argc, char** argv);
};

// One checker for a judge, called in `form`. Gives the exit status, for main
// to end with.
int run_judge_program(const CheckerEntry& checker, const JudgeForm& form, int argc, char** argv);

// When the command line asks for it, answers --help or -h with `usage` and
// --version with `program` and the version, on the judge's standard output,
// and the run ends; otherwise does nothing. As the whole command line the
// run ends with status 0; among other words it is no grade, and ends with
// `status_among_words`, the failure status of the program's protocol, so
// that a judge that passed it never reads a verdict.
StepEnd answer_info_request_if_asked(int argc, char** argv, const std::string& program, const std::string& usage,
                                     int status_among_words);

// The exit status of a call that is refused (its words are at fault, or ask
// for the usage or the version among other words): a judge error in the
// problem-package protocol and in CMS, and testlib's FAIL elsewhere, so that
// no judge takes a mistyped call or a missing jury file for a verdict.
constexpr int refusal_status = 3;

// The status a judge error of the parsed request ends with, at the time
// bound too: refusal_status for a call refused, else its protocol's.
int time_bound_status(const ParsedRequest& parsed);

// Reports why the parsed call is refused (its failure), as its protocol
// reports a judge error; gives refusal_status.
int refuse_judge_request(const ParsedRequest& parsed);

// The steps every judge program takes, judge-bridge included:
// first answers --help, -h or --version anywhere (`program` and `usage` for
// them) and makes the standard descriptors safe. The run has ended when
// either was done or failed (`ended`, with its exit status); otherwise
// `input_failure` says why standard input cannot be the team output, or is "".
struct JudgeStart {
  bool ended;
  int status;
  std::string input_failure;
};
JudgeStart start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage);
// then grades the parsed request, or reports why it cannot; gives the exit
// status.
int serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure);
