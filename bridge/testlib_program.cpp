#include "testlib_program.h"

#include <string>

#include "info_answer.h"
#include "judge_grading.h"
#include "system/host.h"
#include "testlib_report.h"
#include "testlib_request.h"
#include "text/screen.h"

void refuse_testlib_call(const ParsedRequest& parsed) {
  JudgeRequest request = parsed.request;
  request.result_file.clear();
  request.appes = false;
  report_testlib_failure(request, parsed.failure);
}

void answer_testlib_info_if_asked(const CheckerEntry& checker, int argc, char** argv) {
  const InfoRequest info = info_request_anywhere(argc, argv);
  if (info == InfoRequest::none) return;
  answer_info_request(info, "testlib-" + std::string(checker.name), testlib_usage(checker.name),
                      testlib_failure_status(), argc == 2, standard_output);
}

void run_testlib_program(const CheckerEntry& checker, int argc, char** argv) {
  answer_testlib_info_if_asked(checker, argc, argv);
  const ParsedRequest parsed = parse_testlib_command_line(checker, argc, argv);
  // No file may be opened while a standard descriptor is closed, or it would
  // take that descriptor's place.
  if (prepare_standard_descriptors() != 0) {
    report_testlib_failure({}, "a closed standard descriptor cannot be opened on /dev/null");
  }
  if (!parsed.failure.empty()) refuse_testlib_call(parsed);
  // The check's screen (the lines tavik shows) is not the judge's: checkers
  // written with testlib leave standard output empty, and DMOJ shows what is
  // there to the contestant.
  const std::string screen_failure = discard_standard_output();
  if (!screen_failure.empty()) report_testlib_failure(parsed.request, screen_failure);
  open_screen();
  report_testlib_grade(parsed.request, grade_request(parsed.request));
}
