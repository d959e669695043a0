/*
 * Ends the process with a CMS result: message, score and status 0, or a judge error's reason and
 * its status. Neither function returns, so a judge error raised midway skips the steps after it.
 */
#include "cms_report.h"

#include "run/checker_run.h"
#include "run/process_exit.h"
#include "standard_streams.h"
#include "time_bound.h"

void report_cms_grade(const Grade& grade) {
  if (grade.kind == Grade::Kind::judge_error) report_cms_judge_error(grade.reason);
  // CMS shows the message beside the score: a grade whose message is lost is not the grade.
  if (!standard_error_open_at_start() || !write_text(2, one_line(grade.message) + "\n")) {
    report_cms_judge_error("the message cannot be written to standard error");
  }
  // Points above the full mark count as the full mark, so the score cannot pass 1.0.
  const std::string score = fraction_of_full_mark(grade.points < full_mark ? grade.points : full_mark);
  if (!write_text(judge_standard_output(), score + "\n")) {
    report_cms_judge_error("the score cannot be written to standard output");
  }
  exit_process(0);
}

void report_cms_judge_error(const std::string& reason, int status) {
  time_bound_reason_given();
  write_text(2, "judge error: " + one_line(reason) + "\n");
  exit_process(status);
}
