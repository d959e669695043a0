#pragma once

#include <string>
#include <string_view>

#include "run/checker_run.h"
#include "run/usage.h"

// What a judge asks of one run, in either protocol:
// - the problem-package output validator: judge_input judge_answer
//   feedback_dir [FLAG...] < team_output;
// - CMS's checker: input correct_output user_output [batch|outputonly];
// - testlib's: INPUT OUTPUT ANSWER [RESULT_FILE [-appes]] (testlib_request.h).
// Flags: `partial` (a verdict of 1 to 9 points is accepted with a score) and
// `raw` (the contest's line ends: a lone LF is a blank byte, not a line end).

enum class Protocol { unknown, package, cms, testlib };

struct JudgeRequest {
  Protocol protocol = Protocol::unknown;
  const CheckerEntry* checker = nullptr;
  std::string input;
  std::string answer;
  std::string output;        // CMS and testlib: the user output; the package protocol reads standard input
  std::string feedback_dir;  // the package protocol only
  std::string result_file;   // testlib only: where the message goes, or empty
  bool appes = false;        // testlib only: the result file holds testlib's XML line
  bool partial = false;
  bool raw = false;
  int time_bound_seconds = 40;  // how long the whole run may take
};

// The request, and why it cannot be served (empty when it can). What could be
// read before the fault is kept, so that a judge error still reaches the
// feedback folder when one was named.
struct ParsedRequest {
  JudgeRequest request;
  std::string failure;
};

// The exit status of a call that is refused (its words are at fault, or ask
// for the usage or the version among other words): a judge error in the
// problem-package protocol and in CMS, and testlib's FAIL elsewhere, so that
// no judge takes a mistyped call or a missing jury file for a verdict.
inline constexpr int refusal_status = 3;

// A word that starts with '-' is an option or nothing: never a file, so that
// a shifted call cannot make a jury's file take another's place.
inline bool is_dash_word(std::string_view word) { return !word.empty() && word.front() == '-'; }

// judge-<name>: the protocol is told by its third word, a folder for the
// package protocol, a file for CMS; CMS's call is taken only under CMS's own
// names (correct_output.txt, user_output.txt), and three files named
// otherwise are refused as testlib's checkers refuse a call (exit 3, FAIL).
ParsedRequest parse_judge_command_line(const CheckerEntry& checker, int argc, char** argv);

// judge-bridge's command line (bridge_command_line.h) shares these steps.
// Reads the options that stand first (--time-bound=SECONDS, and with
// `bridge` --checker-dir=DIR); returns the index of the first other word.
int parse_options(int argc, char** argv, bool bridge, ParsedRequest& parsed);
// The three paths at `first`, then the flags of the request's protocol. An
// empty path or one that starts with '-' is refused; `bridge` as for
// parse_options.
void parse_paths(int argc, char** argv, int first, bool bridge, ParsedRequest& parsed);
// Records `failure` unless an earlier one is there.
void record_failure(ParsedRequest& parsed, std::string failure);

// One form's line of a usage text, from the protocols' table: `program`, the
// options, `before_paths` (judge-bridge's protocol word and checker), the
// paths, every flag the form accepts, and how the team output is given.
std::string usage_line(Protocol protocol, std::string_view program, std::string_view before_paths);

// The usage text of --help.
std::string judge_program_usage(std::string_view checker);
