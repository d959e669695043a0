#pragma once

#include <cstdint>
#include <string_view>

#include "status/source_location.h"
#include "text/text_file.h"

inline constexpr int16_t full_mark = 10;
inline constexpr std::size_t max_message_length = 255;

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
  // The test's files were opened by a judge program, wherever they lie: no
  // file is looked up under the config's names, and there are no result files.
  bool files_given = false;
};

inline constexpr std::string_view score_sheet_name = "borderou.rez";
inline constexpr std::string_view tally_name = "PUNCTAJ.TXT";

// The start-up: start_test_run, then the checker's entry (its registry line),
// which calls open_output and runs the check; a check that reads the test's
// input file opens it itself (open_input), after the output.

// Prepares the process (prepare_process, standard_descriptors.h), takes the
// test number and opens the reference and the result files, or ends the run
// with a run-time error report.
void start_test_run(TestRun& run, const CheckerConfig& config, int argc, char** argv);

// Opens the output and sets the score to the full mark. An output that cannot
// be opened ends the run with the absence verdict, or with run-time error 4
// when too many files are open.
void open_output(TestRun& run, const CheckerConfig& config);

// Opens the test's input file `name`, guarded; a judge program's run has it open already.
void open_input(TestRun& run, std::string_view name, SourceLocation where = SourceLocation::current());

// Writes the verdict to the screen, the score sheet and the tally, closes the
// result files and ends the run with status 0.
[[noreturn]] void report_verdict(TestRun& run, uint8_t points, std::string_view message);

// A verdict as its lines show it: after "Test N " on the screen and in the
// score sheet, "MESSAGE POINTS puncte"; in the tally, "POINTS N".
inline constexpr std::string_view points_word = " puncte";
class VerdictText {
 public:
  VerdictText(std::string_view message, uint8_t points);
  std::string_view view() const { return {bytes_, length_}; }

 private:
  char bytes_[max_message_length + 16];
  std::size_t length_ = 0;
};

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

// The run of a judge program, on the test's files already open wherever they
// lie: test 0, no result files, the input closed when the checker reads none,
// a number missing at the end of the judge's own files (the input and the
// reference) read as `judge_files` says; then the entry. Never returns.
[[noreturn]] void run_checker_on_files(const CheckerEntry& checker, TestRun& run, int input, int reference,
                                       int output, MissingNumber judge_files);
