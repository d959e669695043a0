#pragma once

#include <string>
#include "system/text_view.h"

#include "judge_request.h"

// judge-<name>: the protocol is told by its third word, a folder for the
// package protocol, a file for CMS; CMS's call is taken only under CMS's own
// names (correct_output.txt, user_output.txt), and three files named
// otherwise are refused as testlib's checkers refuse a call (exit 3, FAIL).
ParsedRequest parse_judge_command_line(const CheckerEntry& checker, int argc, char** argv);

// The usage text of --help.
std::string judge_program_usage(TextView checker);
