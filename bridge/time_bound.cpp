#include "time_bound.h"

#include <signal.h>
#include <unistd.h>

#include <string>

#include "cms_report.h"
#include "feedback_files.h"
#include "package_report.h"
#include "standard_streams.h"

namespace {

// Built before the bound is armed, read only by the handler.
PreparedFeedback judge_error_file;
std::string judge_error_line;
bool to_feedback_folder = false;

// Only calls that a signal handler may make, on text built beforehand; the
// write waits for a full standard error within its bound, as every write does.
extern "C" void on_time_bound(int) {
  if (!to_feedback_folder || !put_feedback(judge_error_file)) write_text(STDERR_FILENO, judge_error_line);
  _exit(to_feedback_folder ? package_judge_error : cms_judge_error);
}

}  // namespace

void start_time_bound(const JudgeRequest& request) {
  const std::string reason = "the check of " + std::string(request.checker->name) + " did not end within the time bound of " +
                             std::to_string(request.time_bound_seconds) + " s: the team output was still being read";
  judge_error_line = "judge error: " + reason + "\n";
  to_feedback_folder = request.protocol == Protocol::package;
  if (to_feedback_folder) judge_error_file = prepare_feedback(request.feedback_dir, "judgeerror.txt", reason + "\n");
  struct sigaction action{};
  action.sa_handler = on_time_bound;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(static_cast<unsigned>(request.time_bound_seconds));
}
