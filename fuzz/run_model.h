#pragma once

// One run of a checker written out plainly, for the fuzz targets: the steps of
// the start-up that every checker shares and the end of the run, a verdict or
// the run-time error report. Each checker's model (<name>_model.cpp) calls the
// steps in its program's order and applies its own table of tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules_model.h"

namespace model {

// A checker's constants.
struct CheckerNames {
  std::string_view score_sheet_header;
  std::string_view reference;
  std::string_view output;
  std::string_view absence_message;
  std::string_view input;  // empty when the checker reads no input file
};

// How a run ends: a verdict, the run-time error report for `error`, or the
// usage or version text that a person asked for.
struct Ending {
  int error = 0;
  int points = 0;
  std::string message;
  bool usage = false;
};

inline Ending verdict(int points, std::string message) { return {0, points, std::move(message)}; }
inline Ending run_error(int code) { return {code, 0, {}}; }
inline Ending usage_text() { return {0, 0, {}, true}; }

// A command line of exactly one argument, "--help", "-h" or "--version".
inline bool asks_for_usage(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return false;
  return arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "--version";
}

// One run: the directory and the command line it starts with, and what it has
// done so far. Its files share its one I/O status.
struct ModelRun {
  Directory directory;
  std::vector<std::string> arguments;
  int16_t status = 0;
  std::string screen;
  int test_number = 0;
  std::string score_sheet;  // the names the result files were found or created under
  std::string tally;
  ModelFile reference{{}, &status};
  ModelFile output{{}, &status};
  ModelFile input{{}, &status};

  ModelRun(Directory start, std::vector<std::string> words)
      : directory(std::move(start)), arguments(std::move(words)) {}
  ModelRun(const ModelRun&) = delete;
  ModelRun& operator=(const ModelRun&) = delete;
};

// Opens a test file for reading; false when the directory has none of that name.
inline bool open_file(ModelRun& run, ModelFile& file, std::string_view name) {
  const auto found = find_entry(run.directory, name);
  if (!found) return false;
  file.text = run.directory[*found];
  return true;
}

// The test number (with "nr test" when argument 2 gives none), the reference,
// then the tally and the score sheet. A missing reference ends the run with
// error 2 before a result file is touched.
inline std::optional<Ending> start_run(ModelRun& run, const CheckerNames& names) {
  if (asks_for_usage(run.arguments)) return usage_text();
  const std::optional<int> number = test_number(run.arguments);
  run.test_number = number.value_or(0);
  if (!number) run.screen += "nr test\r\n";
  if (!open_file(run, run.reference, names.reference)) return run_error(2);
  run.tally = open_result_file(run.directory, "PUNCTAJ.TXT", "");
  run.score_sheet = open_result_file(run.directory, "borderou.rez", names.score_sheet_header);
  return std::nullopt;
}

// The output; a missing one is graded 0 points with the absence message.
inline std::optional<Ending> open_output(ModelRun& run, const CheckerNames& names) {
  if (open_file(run, run.output, names.output)) return std::nullopt;
  return verdict(0, std::string(names.absence_message));
}

// What a run leaves behind. After the run-time error report, `screen` is what
// the screen showed before the report and `report_code` is the report's code.
struct Outcome {
  int exit_status = 0;
  std::string screen;
  int report_code = 0;
  Directory directory;
  bool usage = false;  // the screen holds the usage or version text, whatever its words
};

// The end of the run: the verdict's line on the screen and in the score sheet
// and its tally line, exit status 0; or the report, with the code as the exit
// status and no line in the result files. A verdict reached while a failure
// is pending ends in the report for that failure.
inline Outcome finish(ModelRun& run, Ending ending) {
  if (ending.usage) return {0, {}, 0, run.directory, true};
  if (ending.error == 0 && run.status != 0) ending = run_error(run.status);
  if (ending.error != 0) return {ending.error & 0xFF, run.screen, ending.error, run.directory};
  const std::string number = std::to_string(run.test_number);
  const std::string points = std::to_string(ending.points);
  const std::string line = "Test " + number + " " + ending.message + " " + points + " puncte\r\n";
  run.directory[run.score_sheet] += line;
  run.directory[run.tally] += points + " " + number + "\r\n";
  return {0, run.screen + line, 0, run.directory};
}

// The reference an output is a right answer against, byte for byte.
inline std::string same_bytes(std::string_view output) { return std::string(output); }

}  // namespace model

// Each target's checker: its constants, its model, the reference an output is
// right against, and the program it drives.
struct CheckerModel {
  model::CheckerNames names;
  model::Ending (*run)(model::ModelRun& run);
  std::string (*answer_key)(std::string_view output);
};

extern const CheckerModel checker_model;
