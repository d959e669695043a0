#pragma once

#include <string>

#include "judge_request.h"

// judge-bridge's command line, one form per judge protocol:
//   judge-bridge [OPTION...] kattis CHECKER judge_input judge_answer feedback_dir [FLAG...] < team_output
//   judge-bridge [OPTION...] cms CHECKER input correct_output user_output [FLAG...]
// CHECKER is looked up in the registry of checkers.
ParsedRequest parse_bridge_command_line(int argc, char** argv);

// The usage text of --help.
std::string bridge_usage();
