#include "time_bound.h"

#include <signal.h>
#include <unistd.h>

#include <string>

#include "feedback_files.h"

namespace {

// Built before the bound is armed, read only by the handler: why the run
// ended at the bound, in each place a judge may read it.
PreparedJudgeError while_checking;
PreparedJudgeError while_reporting;
int status_at_bound = 1;
volatile sig_atomic_t reporting = 0;
volatile sig_atomic_t reason_given = 0;

// Only calls that a signal handler may make, on text built beforehand. The
// bound has passed: standard error is written only if it can take the line now.
extern "C" void on_time_bound(int) {
  if (reason_given == 0) put_judge_error(reporting != 0 ? while_reporting : while_checking, false);
  _exit(status_at_bound);
}

PreparedJudgeError bound_reason(const JudgeRequest& request, const std::string& feedback_dir, const std::string& what) {
  const std::string subject =
      request.checker != nullptr ? "the check of " + std::string(request.checker->name) : std::string("the judge program");
  return prepare_judge_error(feedback_dir, subject + " did not end within the time bound of " +
                                               std::to_string(request.time_bound_seconds) + " s: " + what);
}

}  // namespace

void start_time_bound(const JudgeRequest& request, int status, const std::string& feedback_dir) {
  status_at_bound = status;
  while_checking = bound_reason(request, feedback_dir, "the team output was still being read");
  while_reporting = bound_reason(request, feedback_dir, "its report was still being written");
  struct sigaction action{};
  action.sa_handler = on_time_bound;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
  alarm(static_cast<unsigned>(request.time_bound_seconds));
}

void time_bound_reporting() { reporting = 1; }

void time_bound_reason_given() { reason_given = 1; }
