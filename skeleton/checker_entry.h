#pragma once

#include <string_view>

#include "checker_run.h"

// One checker as the registry lists it (checkers/programs.txt, from which the
// build makes the table checker_registry and each program's main).
struct CheckerEntry {
  std::string_view name;
  const CheckerConfig* config;
  // The checker's steps after the start-up (enter_<name>); never returns.
  void (*enter)(TestRun& run);
};

// The whole run of a checker started by the contest's harness: the start-up in
// the working folder, then the entry. Never returns.
[[noreturn]] void run_checker_program(const CheckerEntry& checker, int argc, char** argv);

// The run of a judge program, on the test's files already open wherever they
// lie: test 0, no result files, the input closed when the checker reads none,
// a number missing at the end of the judge's own files (the input and the
// reference) read as `judge_files` says; then the entry. Never returns.
[[noreturn]] void run_checker_on_files(const CheckerEntry& checker, TestRun& run, int input, int reference,
                                       int output, MissingNumber judge_files);
