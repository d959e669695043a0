#include "cms_protocol.h"

#include "feedback_files.h"
#include "run/checker_run.h"
#include "standard_streams.h"

namespace {

FileLabels cms_labels(const JudgeRequest& request) {
  return {"input " + request.input, "correct_output " + request.answer, "user_output " + request.output};
}

VerdictReport report_cms_verdict(const JudgeRequest&, const Grade& grade) {
  // CMS shows the message beside the score: a grade whose message is lost is not the grade.
  if (!standard_error_open_at_start() || !write_text(2, one_line(grade.message) + "\n")) {
    return {0, "the message cannot be written to standard error"};
  }
  const std::string score = fraction_of_full_mark(grade.points < full_mark ? grade.points : full_mark);
  if (!write_text(judge_standard_output(), score + "\n")) return {0, "the score cannot be written to standard output"};
  return {0, ""};
}

int report_cms_judge_error(const JudgeRequest&, const std::string& reason, int status) {
  put_judge_error(prepare_judge_error("", reason), true);
  return status;
}

}  // namespace

const JudgeProtocol cms_protocol = {
    Protocol::cms,
    "cms",
    "input correct_output user_output",
    {"batch|outputonly", "partial", "raw"},
    "",
    false,  // the team output on standard input
    false,  // a feedback folder
    cms_judge_error,
    cms_labels,
    report_cms_verdict,
    report_cms_judge_error,
};
