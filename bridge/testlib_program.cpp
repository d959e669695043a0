#include "testlib_program.h"

#include <string>

#include "info_answer.h"
#include "judge_grading.h"
#include "system/host.h"
#include "testlib_protocol.h"
#include "text/screen.h"

namespace {

// The grade in testlib's form: a verdict, or a FAIL, as also when the verdict
// cannot be reported (a result file that cannot be written). The testlib
// form arms no time bound, so nothing here waits on one.
int report_testlib_grade(const JudgeRequest& request, const Grade& grade) {
  const int failure = testlib_failure_status();
  if (grade.kind == Grade::Kind::judge_error) return testlib_protocol.report_judge_error(request, grade.reason, failure);
  const VerdictReport reported = testlib_protocol.report_verdict(request, grade);
  if (reported.judge_error.empty()) return reported.status;
  return testlib_protocol.report_judge_error(request, reported.judge_error, failure);
}

}  // namespace

int refuse_testlib_call(const ParsedRequest& parsed) {
  JudgeRequest request = parsed.request;
  request.result_file.clear();
  request.appes = false;
  return report_testlib_failure(request, parsed.failure);
}

StepEnd answer_testlib_info_if_asked(const CheckerEntry& checker, int argc, char** argv) {
  const InfoRequest info = info_request_anywhere(argc, argv);
  if (info == InfoRequest::none) return {false, 0};
  return answer_info_request(info, "testlib-" + std::string(checker.name), testlib_usage(checker.name),
                             testlib_failure_status(), argc == 2, standard_output);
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
  // The check's screen (the lines tavik shows) is not the judge's: checkers
  // written with testlib leave standard output empty, and DMOJ shows what is
  // there to the contestant.
  const std::string screen_failure = discard_standard_output();
  if (!screen_failure.empty()) return report_testlib_failure(parsed.request, screen_failure);
  open_screen();
  return report_testlib_grade(parsed.request, grade_request(parsed.request, testlib_protocol));
}
