#pragma once

#include <cstdint>
#include <string_view>

#include "text_file.h"

inline constexpr int16_t full_mark = 10;
inline constexpr std::size_t max_message_length = 255;

struct TestRun;

// The constants of one checker.
struct CheckerConfig {
  std::string_view score_sheet_header;
  std::string_view reference_name;
  std::string_view output_name;
  std::string_view absence_message;
  // The test's input file, empty when there is none; an output that is this
  // file is no answer.
  std::string_view input_name = {};
  // Reads the test's input file during start-up, before the output is opened.
  void (*read_input)(TestRun& run) = nullptr;
};

// The state of the process's one run.
struct TestRun {
  int16_t test_number = 0;
  int16_t score = 0;
  TextFile reference;
  TextFile output;
  TextFile input;
  TextFile score_sheet;
  TextFile tally;
};

inline constexpr std::string_view score_sheet_name = "borderou.rez";
inline constexpr std::string_view tally_name = "PUNCTAJ.TXT";

// The start-up: test number, reference, result files, output. Returns the run
// with the output open, or ends it with a verdict or a run-time error report.
TestRun& start_test_run(const CheckerConfig& config, int argc, char** argv);

// Writes the verdict to the screen, the score sheet and the tally, closes the
// result files and ends the run with status 0.
[[noreturn]] void report_verdict(uint8_t points, std::string_view message);

// The test number that argument 2 of the command line gives; false when its
// first byte is not a digit.
struct TestNumber {
  int16_t value;
  bool given;
};
TestNumber parse_test_number(int argc, char** argv);
