#pragma once

#include <string>

// The bridge's command line, one form per judge protocol:
//   judge-bridge [OPTION...] kattis CHECKER judge_input judge_answer feedback_dir [FLAG...] < team_output
//   judge-bridge [OPTION...] cms CHECKER input correct_output contestant_output [FLAG...]
// Options, before the protocol: --checker-dir=DIR (where the checker programs
// are; by default beside the bridge), --time-bound=SECONDS (how long every
// checker run of one bridge run may take together; by default 40).
// Flags: `partial` (a verdict of 1 to 9 points is accepted with a score) and
// `raw` (the files reach the checker byte for byte).

enum class Protocol { unknown, kattis, cms };

struct BridgeRequest {
  Protocol protocol = Protocol::unknown;
  std::string checker;
  std::string input;
  std::string answer;
  std::string output;        // empty: the team output is standard input
  std::string feedback_dir;  // the problem-package protocol only
  bool partial = false;
  bool raw = false;
  std::string checker_dir;  // empty: the folder of the bridge's own executable
  int time_bound_seconds = 40;
};

// The request, and why it cannot be served (empty when it can). Whatever could
// be read before the fault is kept, so that a judge error still reaches the
// feedback folder when one was named.
struct ParsedCommand {
  BridgeRequest request;
  std::string failure;
};

ParsedCommand parse_command_line(int argc, char** argv);
