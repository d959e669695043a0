#pragma once

#include <string>

#include "run/usage.h"

// What a person at the keyboard asks a judge program: its usage or its
// version, the same in every protocol.

// A judge never passes --help, -h or --version, so a person who writes one
// anywhere on the command line is asking how to call the program, not to
// grade: the usage (--help or -h, which win) or the version.
InfoRequest info_request_anywhere(int argc, char** argv);

// Whether a step ended the run, and with which exit status.
struct StepEnd {
  bool ended;
  int status;
};

// Answers --help or -h with `usage` and --version with `program` and the
// version, on `output`; the run ends. As the whole command line (`alone`) it
// ends with status 0; among other words it is no grade, and ends with
// `status_among_words`, the failure status of the program's protocol, so
// that a judge that passed it never reads a verdict.
StepEnd answer_info_request(InfoRequest info, const std::string& program, const std::string& usage,
                            int status_among_words, bool alone, int output);
