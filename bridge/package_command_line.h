#pragma once

#include <string>
#include "system/text_view.h"

#include "judge_request.h"

// A problem package's output validator (its validator.cpp): judge-<name> in
// the package protocol alone. A third word that is not a folder is refused
// (exit 3, the reason on standard error): no other judge's call is taken.
ParsedRequest parse_package_command_line(const CheckerEntry& checker, int argc, char** argv);

// The usage text of --help.
std::string package_program_usage(TextView checker);
