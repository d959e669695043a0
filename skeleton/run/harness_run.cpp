#include "run/checker_run.h"

#include <cstdlib>

#include "result_files/result_file.h"
#include "run/standard_descriptors.h"
#include "run/run_end.h"
#include "run/usage.h"
#include "status/io_status.h"
#include "text/short_text.h"

namespace {

bool is_argument_separator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The reference or the input file itself, under another name or through a
// link, is no answer of the contestant's.
bool is_reference_or_input(const TestRun& run, const CheckerConfig& config) {
  if (same_file(run.output, run.reference)) return true;
  return !config.input_name.empty() && is_file_named(run.output, config.input_name);
}

}  // namespace

// The command line is taken as one text split at bytes 0x00 to 0x20, with no
// quoting, as the checkers' original platform split it.
TestNumber parse_test_number(int argc, char** argv) {
  int word = 0;
  for (int i = 1; i < argc; ++i) {
    bool in_word = false;
    for (const char* p = argv[i]; *p != '\0'; ++p) {
      if (is_argument_separator(*p)) {
        in_word = false;
        continue;
      }
      if (in_word) continue;
      in_word = true;
      if (++word == 2) {
        if (*p >= '0' && *p <= '9') return {static_cast<int16_t>(*p - '0'), true};
        return {0, false};
      }
    }
  }
  return {0, false};
}

void start_test_run(TestRun& run, const CheckerConfig& config, int argc, char** argv) {
  show_usage_when_asked(argc, argv, {config.output_name, config.reference_name, config.input_name});
  prepare_process();
  const TestNumber number = parse_test_number(argc, argv);
  run.test_number = number.value;
  if (!number.given) {
    write_str(screen(), "nr test");
    write_line_end(screen());
    check_io(run.ending, RunStep::no_test_number);
  }

  assign(run.reference, config.reference_name);
  open_read(run.reference);
  check_io(run.ending, RunStep::reference);

  assign(run.tally, tally_name);
  open_result_file(run.tally, "");
  check_io(run.ending, RunStep::tally);
  assign(run.score_sheet, score_sheet_name);
  open_result_file(run.score_sheet, config.score_sheet_header);
  check_io(run.ending, RunStep::score_sheet);
}

void run_checker_program(const CheckerEntry& checker, int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, *checker.config, argc, argv);
  checker.enter(run);
  std::abort();  // an entry never returns
}
