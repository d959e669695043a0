#pragma once

#include <string>

#include "run/usage.h"

// What a person at the keyboard asks a judge program: its usage or its
// version, the same in every protocol.

// A judge never passes --help, -h or --version, so a person who writes one
// anywhere on the command line is asking how to call the program, not to
// grade: the usage (--help or -h, which win) or the version.
InfoRequest info_request_anywhere(int argc, char** argv);

// Answers --help or -h with `usage` and --version with `program` and the
// version, on `output`, and ends the run. As the whole command line
// (`alone`) the run exits 0; among other words it is no grade, and exits
// `status_among_words`, the failure status of the program's protocol, so
// that a judge that passed it never reads a verdict.
[[noreturn]] void answer_info_request(InfoRequest info, const std::string& program, const std::string& usage,
                                      int status_among_words, bool alone, int output);
