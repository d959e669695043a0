#include "testlib_program.h"

#include <cstdlib>
#include <string>

#include "checkers_version.h"
#include "judge_grading.h"
#include "report_text.h"
#include "run/process_exit.h"
#include "run/usage.h"
#include "system/host.h"
#include "testlib_report.h"
#include "testlib_request.h"
#include "text/screen.h"

namespace {

// --help or -h answered with the usage, --version with the program's name and
// the version, on standard output.
[[noreturn]] void answer(InfoRequest info, const CheckerEntry& checker) {
  const std::string text = info == InfoRequest::help
                               ? testlib_usage(checker.name)
                               : "testlib-" + std::string(checker.name) + " " + std::string(checkers_version) + "\n";
  exit_process(write_text(1, text) ? 0 : 1);
}

}  // namespace

void run_testlib_program(const CheckerEntry& checker, int argc, char** argv) {
  const InfoRequest info = info_request(argc, argv);
  if (info != InfoRequest::none) answer(info, checker);
  const ParsedRequest parsed = parse_testlib_command_line(checker, argc, argv);
  // No file may be opened while a standard descriptor is closed, or it would
  // take that descriptor's place.
  if (prepare_standard_descriptors() != 0) {
    report_testlib_failure({}, "a closed standard descriptor cannot be opened on /dev/null");
  }
  if (!parsed.failure.empty()) report_testlib_failure(parsed.request, parsed.failure);
  // The check's screen (the lines tavik shows) is not the judge's: checkers
  // written with testlib leave standard output empty, and DMOJ shows what is
  // there to the contestant.
  const std::string screen_failure = discard_standard_output();
  if (!screen_failure.empty()) report_testlib_failure(parsed.request, screen_failure);
  open_screen();
  grade_with_report(parsed.request, report_testlib_grade);
}
