#include "testlib_program.h"

#include <string>

#include "info_answer.h"
#include "judge_grading.h"
#include "system/host.h"
#include "testlib_report.h"
#include "testlib_request.h"
#include "text/screen.h"

namespace {

JudgeRequest refused_call(JudgeRequest request) {
  request.result_file.clear();
  request.appes = false;
  return request;
}

}  // namespace

void run_testlib_program(const CheckerEntry& checker, int argc, char** argv) {
  const InfoRequest info = info_request_anywhere(argc, argv);
  if (info != InfoRequest::none) {
    answer_info_request(info, "testlib-" + std::string(checker.name), testlib_usage(checker.name),
                        testlib_failure_status(), argc == 2);
  }
  const ParsedRequest parsed = parse_testlib_command_line(checker, argc, argv);
  // No file may be opened while a standard descriptor is closed, or it would
  // take that descriptor's place.
  if (prepare_standard_descriptors() != 0) {
    report_testlib_failure({}, "a closed standard descriptor cannot be opened on /dev/null");
  }
  // A refused call writes no result file: its words may name a jury's file there.
  if (!parsed.failure.empty()) report_testlib_failure(refused_call(parsed.request), parsed.failure);
  // The check's screen (the lines tavik shows) is not the judge's: checkers
  // written with testlib leave standard output empty, and DMOJ shows what is
  // there to the contestant.
  const std::string screen_failure = discard_standard_output();
  if (!screen_failure.empty()) report_testlib_failure(parsed.request, screen_failure);
  open_screen();
  report_testlib_grade(parsed.request, grade_request(parsed.request));
}
