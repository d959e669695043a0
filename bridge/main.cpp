#include <string>

#include "checker_location.h"
#include "checker_names.h"
#include "cms_report.h"
#include "command_line.h"
#include "grading.h"
#include "kattis_report.h"
#include "standard_descriptors.h"
#include "standard_streams.h"

namespace {

[[noreturn]] void report_judge_error(const BridgeRequest& request, const std::string& reason) {
  if (request.protocol == Protocol::cms) report_cms_judge_error(reason);
  // With no protocol known, the problem-package form's line on standard output serves.
  std::string feedback_dir;
  if (request.protocol == Protocol::kattis && feedback_folder_failure(request.feedback_dir).empty()) {
    feedback_dir = request.feedback_dir;
  }
  report_kattis_judge_error(feedback_dir, reason);
}

// Why the request cannot be graded (`checker` is its entry, or nullptr), or ""
// with `program` set.
std::string request_failure(const ParsedCommand& parsed, const CheckerNames* checker, const std::string& input_failure,
                            const char* own_path, std::string& program) {
  const BridgeRequest& request = parsed.request;
  if (!parsed.failure.empty()) return parsed.failure;
  if (request.protocol == Protocol::kattis) {
    const std::string failure = feedback_folder_failure(request.feedback_dir);
    if (!failure.empty()) return failure;
  }
  if (checker == nullptr) {
    return "unknown checker " + request.checker + " (known: " + known_checkers() + ")";
  }
  const std::string failure = locate_checker(request, own_path, program);
  if (!failure.empty()) return failure;
  if (request.protocol == Protocol::kattis) return input_failure;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string input_failure = standard_input_failure();
  const int unsafe_descriptors = prepare_standard_descriptors();
  const ParsedCommand parsed = parse_command_line(argc, argv);
  const BridgeRequest& request = parsed.request;
  // No file may be opened now, or it would take a closed standard
  // descriptor's place: the line goes to the protocol's stream alone.
  if (unsafe_descriptors != 0) {
    BridgeRequest without_feedback = request;
    without_feedback.feedback_dir.clear();
    report_judge_error(without_feedback, "a closed standard descriptor cannot be opened on /dev/null");
  }
  const CheckerNames* checker = find_checker(request.checker);
  std::string program;
  const std::string failure = request_failure(parsed, checker, input_failure, argc > 0 ? argv[0] : "", program);
  if (!failure.empty()) report_judge_error(request, failure);
  const Grade grade = grade_output(request, *checker, program);
  if (request.protocol == Protocol::cms) report_cms_grade(grade);
  report_kattis_grade(request, grade);
}
