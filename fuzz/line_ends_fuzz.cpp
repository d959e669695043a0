// The property that makes a judge's LF line ends safe: on any bytes, a check
// run as a judge runs it, with a lone LF ending a line (LineEnds::cr_or_lf),
// reaches the same end (verdict, points and message, or run-time error code)
// as the same check run under the contest's rules (LineEnds::cr) on the same
// files with every lone LF (one that no CR comes right before) turned into
// CR LF, except where the contest's run read a number past the end of the
// judge's own files (the reference or the input), which it reads as 0: the
// judge's run is then a judge error (100) instead. Both runs go as a judge
// program's do: the files opened where they lie, the outcome given back
// instead of written to the result files. Any difference traps.
//
// Input layout: one byte choosing the checker (its value, or a digit's value
// counted from 0, modulo the number of checkers, so that a seed keeps its
// checker when one is added at the registry's end), then sections separated
// by the four bytes "~~~" LF: the output, the reference, the input file. With
// no reference section the reference is the output itself, so that
// near-correct answers are common.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker_registry.h"
#include "fuzz_folder.h"
#include "fuzz_support.h"
#include "status/io_status.h"
#include "reading/reading.h"
#include "run/checker_run.h"
#include "text/screen.h"
#include "text/text_file.h"

namespace {

constexpr std::string_view section_separator = "~~~\n";

struct Ending {
  bool verdict = false;
  int points = 0;
  std::string message;
  int code = 0;

  bool operator==(const Ending&) const = default;
};

Ending ending_of(const CheckOutcome& outcome) {
  if (outcome.error.failed()) return {false, 0, "", outcome.error.report().code()};
  return {true, outcome.verdict.points(), std::string(outcome.verdict.message()), 0};
}

// Every LF that no CR comes right before, as CR LF.
std::string with_lone_line_feeds_as_cr_lf(std::string_view bytes) {
  std::string converted;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) converted += '\r';
    converted += bytes[i];
  }
  return converted;
}

// The folder of the check's files, made once the fuzzer starts.
std::string folder;

int open_file(const std::string& name, std::string_view bytes) {
  const std::string path = folder + "/" + name;
  write_whole_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const int descriptor = open(path.c_str(), O_RDONLY);
  require(descriptor >= 0);
  return descriptor;
}

struct TestFiles {
  std::string output;
  std::string reference;
  std::string input;
};

// Runs `checker` in `run` on the files under `ends`, as a judge program does,
// a number missing at the end of the judge's files read as `judge_files` says.
Ending run_check(const CheckerEntry& checker, TestRun& run, const TestFiles& files, LineEnds ends,
                 MissingNumber judge_files) {
  io_result();
  const int input = open_file("in", files.input);
  const int reference = open_file("ans", files.reference);
  const int output = open_file("out", files.output);
  return ending_of(run_checker_on_files(checker, run, {input, reference, output}, {ends, judge_files}));
}

TestFiles split(std::string_view rest) {
  std::string_view sections[3];
  bool has_reference = false;
  for (int index = 0; index < 3; ++index) {
    const std::size_t at = rest.find(section_separator);
    sections[index] = rest.substr(0, at);
    if (index == 1) has_reference = true;
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + section_separator.size());
  }
  TestFiles files{std::string(sections[0]), std::string(sections[1]), std::string(sections[2])};
  if (!has_reference) files.reference = files.output;
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = make_fuzz_folder(temporary_parent(), "line-ends-fuzz");
  // The checks' screen lines are not the property's: they go nowhere.
  const int nowhere = open("/dev/null", O_WRONLY);
  require(nowhere >= 0 && dup2(nowhere, STDOUT_FILENO) >= 0);
  close(nowhere);
  open_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t checker_count = sizeof checker_registry / sizeof checker_registry[0];
  const unsigned byte = data[0];
  const unsigned pick = byte >= '0' && byte <= '9' ? byte - '0' : byte;
  const CheckerEntry& checker = checker_registry[pick % checker_count];
  const TestFiles files = split(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const TestFiles converted{with_lone_line_feeds_as_cr_lf(files.output), with_lone_line_feeds_as_cr_lf(files.reference),
                            with_lone_line_feeds_as_cr_lf(files.input)};
  // Their read buffers are large: static storage, reused.
  static TestRun judge_run;
  static TestRun contest_run;
  const Ending judged = run_check(checker, judge_run, files, LineEnds::cr_or_lf, MissingNumber::fails);
  const Ending original = run_check(checker, contest_run, converted, LineEnds::cr, MissingNumber::reads_zero);
  const bool reads_input = !checker.config->input_name.empty();
  const bool read_past_a_judge_file =
      contest_run.reference.number_missed() || (reads_input && contest_run.input.number_missed());
  if (read_past_a_judge_file) {
    require(!judged.verdict && judged.code == code_read_past_end);
  } else {
    require(judged == original);
  }
  return 0;
}
