#include "package_report.h"

#include "feedback_files.h"
#include "run/process_exit.h"
#include "standard_streams.h"
#include "time_bound.h"

namespace {

// A scoring problem needs score.txt on every accepted run; a pass-fail one must never get it.
bool accepted(const JudgeRequest& request, int points) {
  return points == full_mark || (request.partial && points >= 1);
}

bool put(const JudgeRequest& request, std::string_view name, std::string text) {
  return put_feedback(prepare_feedback(request.feedback_dir, name, std::move(text)));
}

}  // namespace

void report_package_grade(const JudgeRequest& request, const Grade& grade) {
  if (grade.kind == Grade::Kind::judge_error) report_package_judge_error(request.feedback_dir, grade.reason);
  const bool is_accepted = accepted(request, grade.points);
  bool written = put(request, "judgemessage.txt", grade.line + "\n");
  if (written && is_accepted && request.partial) written = put(request, "score.txt", std::to_string(grade.points) + "\n");
  if (!written) {
    report_package_judge_error(request.feedback_dir,
                               "the feedback files cannot be written in the feedback folder " + request.feedback_dir);
  }
  exit_process(is_accepted ? package_accepted : package_rejected);
}

// On standard error too, so that a person who runs the program at a terminal sees it.
void report_package_judge_error(const std::string& feedback_dir, const std::string& reason, int status) {
  time_bound_reason_given();
  const std::string line = one_line(reason) + "\n";
  if (!feedback_dir.empty()) put_feedback(prepare_feedback(feedback_dir, "judgeerror.txt", line));
  write_text(2, "judge error: " + line);
  exit_process(status);
}
