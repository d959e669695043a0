#pragma once

#include <cstdint>
#include "system/text_view.h"

#include "run/run_end.h"
#include "status/source_location.h"
#include "text/text_file.h"

constexpr int16_t full_mark = 10;

// The constants of one checker. A checker's row gives them in this order, one
// a line, each named in a comment: the single sources build as C++14 too,
// which names no field in an initializer.
struct CheckerConfig {
  TextView score_sheet_header;
  TextView reference_name;
  TextView output_name;
  TextView absence_message;
  // The test's input file, empty when there is none; an output that is this
  // file is no answer.
  TextView input_name = {};
};

struct TestRun;

// How a run opens its output and its input by their names: the contest's
// harness leaves them in the working folder under the checker's names
// (harness_run.cpp, set by start_test_run); a judge program gives them open,
// wherever they lie (run_checker_on_files), and its run has none.
struct NamedFiles {
  bool (*open_output)(TestRun& run, const CheckerConfig& config);
  void (*open_input)(TestRun& run, TextView name, SourceLocation where);
};

// The state of one run, handed to each step. Whoever starts the run holds it.
struct TestRun {
  int16_t test_number = 0;
  int16_t score = 0;
  TextFile reference;
  TextFile output;
  TextFile input;
  TextFile score_sheet;
  TextFile tally;
  const NamedFiles* by_name = nullptr;
  RunError error;
};

// The start-up: start_test_run, then the checker's entry (its registry line),
// which calls open_output and runs the check; a check that reads the test's
// input file opens it itself (open_input). The entry gives back the verdict.

// Answers --help, -h or --version (usage.h), else prepares the process
// (prepare_process, standard_descriptors.h), takes the test number and opens
// the reference and the result files. False when the run ends here: the
// usage or the version shown, or a run-time error in run.error. `program`,
// the checker's registry name, is the name its usage and version text give it.
bool start_test_run(TestRun& run, TextView program, const CheckerConfig& config, int argc, char** argv);

// Opens the output and sets the score to the full mark. False when there is
// no output to check: it cannot be opened, and the run's verdict is the
// absence verdict (absence_verdict), or too many files are open and the run
// has failed with run-time error 4. A judge's run was given its output open.
bool open_output(TestRun& run, const CheckerConfig& config);
Verdict absence_verdict(const CheckerConfig& config);

// Opens the test's input file `name`, guarded, unless a judge gave it open.
void open_input(TestRun& run, TextView name, SourceLocation where = SourceLocation::current());

// Writes the verdict to the screen, the score sheet and the tally, and closes
// the result files; a failure stops it, in run.error.
void report_verdict(TestRun& run, const Verdict& verdict);

// The test number that argument 2 of the command line gives; false when its
// first byte is not a digit.
struct TestNumber {
  int16_t value;
  bool given;
};
TestNumber parse_test_number(int argc, char** argv);

// One checker as the registry lists it (checkers/programs.txt, from which the
// build makes the table checker_registry and each program's main).
struct CheckerEntry {
  TextView name;
  const CheckerConfig* config;
  // The checker's steps after the start-up (enter_<name>): its verdict, of no
  // account when run.error holds a run-time error.
  Verdict (*enter)(TestRun& run);
};

// The whole run of a checker started by the contest's harness, in `run`: the
// start-up in the working folder, the entry, the verdict reported, then the
// end of the run (end_run). Gives the exit status, for main to end with.
int run_checker_program(const CheckerEntry& checker, TestRun& run, int argc, char** argv);

// The test's files of a judge program's run, already open wherever they lie.
struct GivenFiles {
  int input;
  int reference;
  int output;
};

// How a judge's run of a check ended: its verdict, unless `error` holds the
// run-time error that stopped it.
struct CheckOutcome {
  Verdict verdict;
  RunError error;
};

// The run of a check for a judge program, in `run`, on the given files: test
// 0, no result files, the input closed when the checker reads none, the
// judge's own files (the input and the reference) read by `judge_files` and
// the output by the same line ends with a missing number read as 0 (the
// contestant's). Then the entry. The I/O status is clear again when it
// returns; the files stay open, for the caller to look at and close.
CheckOutcome run_checker_on_files(const CheckerEntry& checker, TestRun& run, GivenFiles files, ReadRules judge_files);
