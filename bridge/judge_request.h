#pragma once

#include <string>
#include "system/text_view.h"
#include <utility>

#include "run/checker_run.h"
#include "run/usage.h"

// What a judge asks of one run, in either protocol:
// - the problem-package output validator: judge_input judge_answer
//   feedback_dir [FLAG...] < team_output;
// - CMS's checker: input correct_output user_output [batch|outputonly];
// - testlib's: INPUT OUTPUT ANSWER [RESULT_FILE [-appes]] (testlib_protocol.h).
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

// Records `failure` unless an earlier one is there.
inline void record_failure(ParsedRequest& parsed, std::string failure) {
  if (parsed.failure.empty()) parsed.failure = std::move(failure);
}

// A word that starts with '-' is an option or nothing: never a file, so that
// a shifted call cannot make a jury's file take another's place.
inline bool is_dash_word(TextView word) { return !word.empty() && word.front() == '-'; }
