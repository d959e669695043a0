#pragma once

#include "system/text_view.h"

// What a person at the keyboard asks a checker: its usage or its version. A
// harness always passes two words, so its calls never come here.

// The files of one checker, as the usage text names them.
struct ProgramFiles {
  TextView output;
  TextView reference;
  TextView input;  // empty when the checker reads no input file
};

// What the command line asks for: only a command line that is exactly one
// word, "--help" or "-h" (the usage) or "--version", asks for either. The
// judge programs ask the same, and take "--help" or "-h" anywhere besides.
enum class InfoRequest { none, help, version };
inline InfoRequest info_request(int argc, char** argv) {
  if (argc != 2) return InfoRequest::none;
  const TextView word = argv[1];
  if (word == "--help" || word == "-h") return InfoRequest::help;
  if (word == "--version") return InfoRequest::version;
  return InfoRequest::none;
}

// When the command line is exactly one word, "--help", "-h" or "--version",
// writes the usage or the version and ends the run with status 0 before any
// file is opened; otherwise does nothing.
void show_usage_when_asked(int argc, char** argv, const ProgramFiles& files);
