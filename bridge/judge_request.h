#pragma once

#include <string>

#include "checker_entry.h"

// What a judge asks of one run, in either protocol:
// - the problem-package output validator: judge_input judge_answer
//   feedback_dir [FLAG...] < team_output;
// - CMS's checker: input correct_output user_output [batch|outputonly].
// Flags: `partial` (a verdict of 1 to 9 points is accepted with a score) and
// `raw` (the contest's line ends: a lone LF is a blank byte, not a line end).

enum class Protocol { unknown, package, cms };

struct JudgeRequest {
  Protocol protocol = Protocol::unknown;
  const CheckerEntry* checker = nullptr;
  std::string input;
  std::string answer;
  std::string output;        // CMS: the user output; the package protocol reads standard input
  std::string feedback_dir;  // the package protocol only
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

// A command line that is exactly --help, -h or --version asks for no grading.
enum class InfoRequest { none, help, version };
InfoRequest info_request(int argc, char** argv);

// judge-<name>: the protocol is told by its third word, a folder for the
// package protocol, a file for CMS.
ParsedRequest parse_judge_command_line(const CheckerEntry& checker, int argc, char** argv);

// judge-bridge [OPTION...] kattis|cms CHECKER the protocol's words [FLAG...];
// the checker is looked up in the registry.
ParsedRequest parse_bridge_command_line(int argc, char** argv);

// The usage texts of --help.
std::string judge_program_usage(std::string_view checker);
std::string bridge_usage();
