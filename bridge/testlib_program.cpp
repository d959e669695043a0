#include "testlib_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "judge_grading.h"
#include "judge_program.h"
#include "text/screen.h"
#include "run/standard_descriptors.h"
#include "standard_streams.h"
#include "testlib_protocol.h"
#include "run/usage.h"

namespace {

// The check's screen (the lines tavik shows) is not the judge's: checkers
// written with testlib leave standard output empty, and DMOJ shows what is
// there to the contestant. It goes to /dev/null, the one file DMOJ lets a
// checker write; where that cannot be opened, into a pipe that nothing reads.
std::string discard_standard_output() {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    const bool placed = dup2(null, STDOUT_FILENO) == STDOUT_FILENO;
    close(null);
    if (placed) return "";
  }
  return set_standard_output_aside();
}

}  // namespace

int refuse_testlib_call(const ParsedRequest& parsed) {
  JudgeRequest request = parsed.request;
  request.result_file.clear();
  request.appes = false;
  return report_testlib_failure(request, parsed.failure);
}

StepEnd answer_testlib_info_if_asked(const CheckerEntry& checker, int argc, char** argv) {
  return answer_info_request_if_asked(argc, argv, "testlib-" + std::string(checker.name), testlib_usage(checker.name),
                                      testlib_failure_status());
}

int run_testlib_program(const CheckerEntry& checker, int argc, char** argv) {
  const StepEnd answered = answer_testlib_info_if_asked(checker, argc, argv);
  if (answered.ended) return answered.status;
  const ParsedRequest parsed = parse_testlib_command_line(checker, argc, argv);
  // No file may be opened while a standard descriptor is closed, or it would
  // take that descriptor's place.
  if (prepare_standard_descriptors() != 0) {
    return report_testlib_failure({}, "a closed standard descriptor cannot be opened on /dev/null");
  }
  if (!parsed.failure.empty()) return refuse_testlib_call(parsed);
  const std::string screen_failure = discard_standard_output();
  if (!screen_failure.empty()) return report_testlib_failure(parsed.request, screen_failure);
  open_screen();
  return grade_for_judge(parsed.request);
}
