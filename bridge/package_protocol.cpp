#include "package_protocol.h"

#include "feedback_files.h"

namespace {

// A scoring problem needs score.txt on every accepted run; a pass-fail one must never get it.
bool accepted(const JudgeRequest& request, int points) {
  return points == full_mark || (request.partial && points >= 1);
}

bool put(const JudgeRequest& request, TextView name, std::string text) {
  return put_feedback(prepare_feedback(request.feedback_dir, name, std::move(text)));
}

FileLabels package_labels(const JudgeRequest& request) {
  return {"judge_input " + request.input, "judge_answer " + request.answer, "the team output (standard input)"};
}

VerdictReport report_package_verdict(const JudgeRequest& request, const Grade& grade) {
  const bool is_accepted = accepted(request, grade.points);
  bool written = put(request, "judgemessage.txt", grade.line + "\n");
  if (written && is_accepted && request.partial) written = put(request, "score.txt", std::to_string(grade.points) + "\n");
  if (!written) return {0, "the feedback files cannot be written in the feedback folder " + request.feedback_dir};
  return {is_accepted ? package_accepted : package_rejected, ""};
}

// On standard error too, so that a person who runs the program at a terminal
// sees it; a folder that cannot take judgeerror.txt, or none, gets nothing.
int report_package_judge_error(const JudgeRequest& request, const std::string& reason, int status) {
  const bool usable = feedback_folder_failure(request.feedback_dir).empty();
  put_judge_error(prepare_judge_error(usable ? request.feedback_dir : "", reason), true);
  return status;
}

}  // namespace

const JudgeProtocol package_protocol = {
    Protocol::package,
    "kattis",
    "judge_input judge_answer feedback_dir",
    {"partial", "raw", ""},
    " < team_output",
    true,  // the team output on standard input
    true,  // a feedback folder
    package_judge_error,
    package_labels,
    report_package_verdict,
    report_package_judge_error,
};
