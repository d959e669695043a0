#pragma once

#include <cstdint>
#include <string_view>

#include "run/run_end.h"
#include "status/source_location.h"
#include "text/text_file.h"

inline constexpr int16_t full_mark = 10;

// The constants of one checker.
struct CheckerConfig {
  std::string_view score_sheet_header;
  std::string_view reference_name;
  std::string_view output_name;
  std::string_view absence_message;
  // The test's input file, empty when there is none; an output that is this
  // file is no answer.
  std::string_view input_name = {};
};

// The state of the process's one run. The program's entry holds it for the
// whole process and hands it to each step.
struct TestRun {
  int16_t test_number = 0;
  int16_t score = 0;
  TextFile reference;
  TextFile output;
  TextFile input;
  TextFile score_sheet;
  TextFile tally;
  // Where the run's end goes: the harness's, or a judge's, set where a judge
  // program's run starts (run_checker_on_files).
  RunEnding* ending = harness_ending;
};

inline constexpr std::string_view score_sheet_name = "borderou.rez";
inline constexpr std::string_view tally_name = "PUNCTAJ.TXT";

// The start-up: start_test_run, then the checker's entry (its registry line),
// which calls open_output and runs the check; a check that reads the test's
// input file opens it itself (open_input).

// Prepares the process (prepare_process, standard_descriptors.h), takes the
// test number and opens the reference and the result files, or ends the run
// with a run-time error report.
void start_test_run(TestRun& run, const CheckerConfig& config, int argc, char** argv);

// Opens the output and sets the score to the full mark. An output that cannot
// be opened ends the run with the absence verdict, or with run-time error 4
// when too many files are open. An output the run holds open already (a
// judge's, opened where it lies) is not looked up by name.
void open_output(TestRun& run, const CheckerConfig& config);

// Opens the test's input file `name`, guarded, unless the run holds it open
// already (a judge's).
void open_input(TestRun& run, std::string_view name, SourceLocation where = SourceLocation::current());

// Writes the verdict to the screen, the score sheet and the tally, closes the
// result files and ends the run with status 0.
[[noreturn]] void report_verdict(TestRun& run, uint8_t points, std::string_view message);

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
  std::string_view name;
  const CheckerConfig* config;
  // The checker's steps after the start-up (enter_<name>); never returns.
  void (*enter)(TestRun& run);
};

// The whole run of a checker started by the contest's harness: the start-up in
// the working folder, then the entry. Never returns.
[[noreturn]] void run_checker_program(const CheckerEntry& checker, int argc, char** argv);

// The test's files of a judge program's run, already open wherever they lie.
struct GivenFiles {
  int input;
  int reference;
  int output;
};

// The run of a judge program, on the given files: test 0, no result files,
// the input closed when the checker reads none, the judge's own files (the
// input and the reference) read by `judge_files` and the output by the same
// line ends with a missing number read as 0 (the contestant's); the run's end
// goes to `ending`. Then the entry. Never returns.
[[noreturn]] void run_checker_on_files(const CheckerEntry& checker, TestRun& run, GivenFiles files,
                                       ReadRules judge_files, RunEnding* ending);
