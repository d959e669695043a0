#include "run/checker_run.h"

#include "result_files/result_file.h"
#include "run/standard_descriptors.h"
#include "run/run_end.h"
#include "run/usage.h"
#include "status/io_status.h"
#include "text/short_text.h"

// The harness's side of a run: its start-up in the working folder, its files
// opened by their names there, and its verdict in the result files.

namespace {

bool is_argument_separator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The reference or the input file itself, under another name or through a
// link, is no answer of the contestant's.
bool is_reference_or_input(const TestRun& run, const CheckerConfig& config) {
  if (same_file(run.output, run.reference)) return true;
  return !config.input_name.empty() && is_file_named(run.output, config.input_name);
}

// A run started by the contest's harness opens its output and its input by
// their names in the working folder, matched regardless of case.
void open_input_by_name(TestRun& run, TextView name, SourceLocation where) {
  assign(run.input, name);
  open_read(run.input);
  check_io(run.error, where);
}

bool open_output_by_name(TestRun& run, const CheckerConfig& config) {
  assign(run.output, config.output_name);
  const ReadOpen opened = open_read(run.output);
  const int16_t output_code = io_result();
  // A directory that cannot be listed may hide the output under another
  // spelling: that is the harness's doing, not an absent answer.
  if (opened == ReadOpen::folder_not_listed) {
    run_error(run.error, output_code, RunStep::output_name);
    return false;
  }
  // Too many open files, or no memory, is the harness's limit, not the contestant's doing.
  if (output_code == code_too_many_open_files || output_code == code_heap_overflow) {
    run_error(run.error, output_code, RunStep::output);
    return false;
  }
  return output_code == 0 && !is_reference_or_input(run, config);
}

constexpr NamedFiles working_folder = {open_output_by_name, open_input_by_name};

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

bool start_test_run(TestRun& run, TextView program, const CheckerConfig& config, int argc, char** argv) {
  const ProgramFiles files = {program, config.output_name, config.reference_name, config.input_name};
  if (show_usage_when_asked(run.error, argc, argv, files)) return false;
  if (!prepare_process(run.error)) return false;
  run.by_name = &working_folder;
  const TestNumber number = parse_test_number(argc, argv);
  run.test_number = number.value;
  if (!number.given) {
    write_str(screen(), "nr test");
    write_line_end(screen());
    if (!check_io(run.error, RunStep::no_test_number)) return false;
  }

  assign(run.reference, config.reference_name);
  open_read(run.reference);
  if (!check_io(run.error, RunStep::reference)) return false;

  assign(run.tally, tally_name);
  open_result_file(run.tally, "");
  if (!check_io(run.error, RunStep::tally)) return false;
  assign(run.score_sheet, score_sheet_name);
  open_result_file(run.score_sheet, config.score_sheet_header);
  return check_io(run.error, RunStep::score_sheet);
}

void report_verdict(TestRun& run, const Verdict& verdict) {
  TextWriter* const lines[] = {&screen(), &run.score_sheet};
  for (TextWriter* file : lines) {
    write_str(*file, "Test ");
    write_int(*file, run.test_number);
    write_char(*file, ' ');
    write_str(*file, verdict.line());
    write_line_end(*file);
    if (!check_io(run.error, RunStep::verdict_line)) return;
  }

  write_int(run.tally, verdict.points());
  write_char(run.tally, ' ');
  write_int(run.tally, run.test_number);
  write_line_end(run.tally);
  if (!check_io(run.error, RunStep::tally_line)) return;

  // Both lines or neither: a harness that grades the test again must not
  // find it counted twice.
  close_pair(run.tally, run.score_sheet);
  check_io(run.error, RunStep::result_close);
}

int run_checker_program(const CheckerEntry& checker, TestRun& run, int argc, char** argv) {
  if (start_test_run(run, checker.name, *checker.config, argc, argv)) {
    const Verdict verdict = checker.enter(run);
    if (!run.error.failed()) report_verdict(run, verdict);
  }
  return end_run(run.error);
}
