#include "judge_program.h"

#include <string>
#include "system/text_view.h"

#include "checkers_version.h"
#include "cms_report.h"
#include "feedback_files.h"
#include "judge_grading.h"
#include "package_report.h"
#include "run/process_exit.h"
#include "run/standard_descriptors.h"
#include "standard_streams.h"
#include "testlib_report.h"
#include "text/text_file.h"
#include "time_bound.h"

namespace {

// The grade to the request's protocol, within the time bound still: a report
// that an output nobody reads holds back ends at the bound.
void report_grade(const JudgeRequest& request, const Grade& grade) {
  time_bound_reporting();
  if (request.protocol == Protocol::cms) report_cms_grade(grade);
  if (request.protocol == Protocol::testlib) report_testlib_grade(request, grade);
  report_package_grade(request, grade);
}

[[noreturn]] void report_judge_error(const JudgeRequest& request, const std::string& reason) {
  if (request.protocol == Protocol::package && feedback_folder_failure(request.feedback_dir).empty()) {
    report_package_judge_error(request.feedback_dir, reason);
  }
  // A folder that cannot take judgeerror.txt, or no protocol known: standard error.
  if (request.protocol == Protocol::cms) report_cms_judge_error(reason);
  if (request.protocol == Protocol::testlib) {
    time_bound_reason_given();
    report_testlib_failure(request, reason);
  }
  report_package_judge_error("", reason);
}

// Why the request cannot be graded, or "".
std::string request_failure(const ParsedRequest& parsed, const std::string& input_failure) {
  if (!parsed.failure.empty()) return parsed.failure;
  if (parsed.request.protocol != Protocol::package) return "";
  const std::string failure = feedback_folder_failure(parsed.request.feedback_dir);
  return failure.empty() ? input_failure : failure;
}

// A judge never passes --help or -h, so a person who writes either anywhere
// on the command line is asking how to call the program, not to grade.
// --version still answers only as the whole command line, as in a checker.
InfoRequest judge_info_request(int argc, char** argv) {
  for (int index = 1; index < argc; ++index) {
    const TextView word = argv[index];
    if (word == "--help" || word == "-h") return InfoRequest::help;
  }
  return info_request(argc, argv);
}

}  // namespace

void answer_info_request(InfoRequest info, const std::string& program, const std::string& usage) {
  const std::string text = info == InfoRequest::help ? usage : program + " " + std::string(checkers_version) + "\n";
  exit_process(write_text(1, text) ? 0 : 1);
}

std::string start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage) {
  const InfoRequest info = judge_info_request(argc, argv);
  if (info != InfoRequest::none) answer_info_request(info, program, usage);
  // Asked before a closed standard input can be given /dev/null in its place.
  std::string input_failure = standard_input_failure();
  if (prepare_standard_descriptors() != 0) {
    // No file may be opened now, or it would take a closed standard
    // descriptor's place: the reason goes to standard error alone.
    report_package_judge_error("", "a closed standard descriptor cannot be opened on /dev/null");
  }
  return input_failure;
}

// The time bound runs from the first step that may wait, the report of a
// request that cannot be served included.
void serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure) {
  const JudgeRequest& request = parsed.request;
  start_time_bound(request);
  const std::string failure = request_failure(parsed, input_failure);
  if (!failure.empty()) report_judge_error(request, failure);
  const std::string aside = set_standard_output_aside();
  if (!aside.empty()) report_judge_error(request, aside);
  open_screen();
  if (request.protocol == Protocol::package) read_standard_input_as_it_comes();
  grade_for_judge(request);
}

void grade_for_judge(const JudgeRequest& request) { grade_with_report(request, report_grade); }

void run_judge_program(const CheckerEntry& checker, int argc, char** argv) {
  const std::string name = "judge-" + std::string(checker.name);
  const std::string input_failure = start_judge_program(argc, argv, name, judge_program_usage(checker.name));
  serve_judge_request(parse_judge_command_line(checker, argc, argv), input_failure);
}
