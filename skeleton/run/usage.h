#pragma once

#include "system/text_view.h"

#include "run/run_end.h"

// What a person at the keyboard asks a checker: its usage or its version. A
// harness always passes two words, so its calls never come here.

// One checker as the usage text names it: its registry name and its files.
struct ProgramFiles {
  TextView program;
  TextView output;
  TextView reference;
  TextView input;  // empty when the checker reads no input file
};

// What the command line asks for: only a command line that is exactly one
// word, "--help" or "-h" (the usage) or "--version", asks for either. The
// judge programs take the same words anywhere besides.
enum class InfoRequest { none, help, version };
InfoRequest info_request(int argc, char** argv);

// What one word asks for, the same words in every program.
inline InfoRequest info_word(TextView word) {
  if (word == "--help" || word == "-h") return InfoRequest::help;
  if (word == "--version") return InfoRequest::version;
  return InfoRequest::none;
}

// When the command line is exactly one word, "--help", "-h" or "--version",
// writes the usage or the version before any file is opened and gives true:
// the run ends there, with status 0 unless `error` holds a run-time error.
// Otherwise does nothing and gives false.
bool show_usage_when_asked(RunError& error, int argc, char** argv, const ProgramFiles& files);
