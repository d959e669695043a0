#include "judge_program.h"

#include <string>
#include <string_view>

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

// `status`: the protocol's judge error, or refusal_status for a call refused.
[[noreturn]] void report_judge_error(const JudgeRequest& request, const std::string& reason, int status) {
  if (request.protocol == Protocol::package && feedback_folder_failure(request.feedback_dir).empty()) {
    report_package_judge_error(request.feedback_dir, reason, status);
  }
  // A folder that cannot take judgeerror.txt, or no protocol known: standard error.
  if (request.protocol == Protocol::cms) report_cms_judge_error(reason, status);
  if (request.protocol == Protocol::testlib) report_testlib_failure(request, reason);
  report_package_judge_error("", reason, status);
}

int judge_error_status(Protocol protocol) {
  return protocol == Protocol::cms ? cms_judge_error : package_judge_error;
}

// Why the request that its words allow cannot be graded, or "".
std::string request_failure(const ParsedRequest& parsed, const std::string& input_failure) {
  if (parsed.request.protocol != Protocol::package) return "";
  const std::string failure = feedback_folder_failure(parsed.request.feedback_dir);
  return failure.empty() ? input_failure : failure;
}

}  // namespace

int time_bound_status(const ParsedRequest& parsed) {
  return parsed.failure.empty() ? judge_error_status(parsed.request.protocol) : refusal_status;
}

void refuse_judge_request(const ParsedRequest& parsed) {
  report_judge_error(parsed.request, parsed.failure, refusal_status);
}

InfoRequest info_request_anywhere(int argc, char** argv) {
  InfoRequest info = InfoRequest::none;
  for (int index = 1; index < argc; ++index) {
    const std::string_view word = argv[index];
    if (word == "--help" || word == "-h") return InfoRequest::help;
    if (word == "--version") info = InfoRequest::version;
  }
  return info;
}

void answer_info_request_if_asked(int argc, char** argv, const std::string& program, const std::string& usage,
                                  int status_among_words) {
  const InfoRequest info = info_request_anywhere(argc, argv);
  if (info == InfoRequest::none) return;
  const std::string text = info == InfoRequest::help ? usage : program + " " + std::string(checkers_version) + "\n";
  const bool written = write_text(judge_standard_output(), text);
  if (argc != 2) exit_process(status_among_words);
  exit_process(written ? 0 : 1);
}

std::string start_judge_program(int argc, char** argv, const std::string& program, const std::string& usage) {
  answer_info_request_if_asked(argc, argv, program, usage, refusal_status);
  // Asked before a closed standard input can be given /dev/null in its place,
  // and a closed standard error likewise.
  note_standard_error_at_start();
  std::string input_failure = standard_input_failure();
  if (prepare_standard_descriptors() != 0) {
    // No file may be opened now, or it would take a closed standard
    // descriptor's place: the reason goes to standard error alone.
    report_package_judge_error("", "a closed standard descriptor cannot be opened on /dev/null", package_judge_error);
  }
  return input_failure;
}

// The time bound runs from the first step that may wait, the report of a
// request that cannot be served included. A refused call ends with
// refusal_status, at the bound too.
void serve_judge_request(const ParsedRequest& parsed, const std::string& input_failure) {
  const JudgeRequest& request = parsed.request;
  const int status = time_bound_status(parsed);
  start_time_bound(request, status);
  if (!parsed.failure.empty()) refuse_judge_request(parsed);
  const std::string failure = request_failure(parsed, input_failure);
  if (!failure.empty()) report_judge_error(request, failure, status);
  const std::string aside = set_standard_output_aside();
  if (!aside.empty()) report_judge_error(request, aside, status);
  open_screen();
  if (request.protocol == Protocol::package) read_standard_input_as_it_comes();
  grade_for_judge(request);
}

void run_judge_program(const CheckerEntry& checker, int argc, char** argv) {
  const std::string name = "judge-" + std::string(checker.name);
  const std::string input_failure = start_judge_program(argc, argv, name, judge_program_usage(checker.name));
  serve_judge_request(parse_judge_command_line(checker, argc, argv), input_failure);
}
