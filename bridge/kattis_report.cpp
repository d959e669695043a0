/*
 * Reports the end of a run by writing files in the feedback folder and then ending the process
 * with the matching exit status. A verdict whose files cannot be written becomes a judge error, so
 * neither verdict status is given without its message on disk.
 */
#include "kattis_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "standard_streams.h"

namespace {

// Opened without waiting: a FIFO in the file's place with no reader fails at once.
bool write_feedback(const std::string& feedback_dir, const char* name, const std::string& text) {
  const std::string path = feedback_dir + "/" + name;
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  const bool written = write_text(descriptor, text);
  // close comes first in the condition so that it runs even after a failed write, and its own
  // failure counts as a failed write too.
  return close(descriptor) == 0 && written;
}

// A scoring problem needs score.txt on every accepted run; a pass-fail one must never get it.
bool accepted(const BridgeRequest& request, int points) { return points == 10 || (request.partial && points >= 1); }

}  // namespace

std::string feedback_folder_failure(const std::string& feedback_dir) {
  struct stat info{};
  if (stat(feedback_dir.c_str(), &info) != 0) return "the feedback folder " + feedback_dir + " does not exist";
  if (!S_ISDIR(info.st_mode)) return "the feedback folder " + feedback_dir + " is not a folder";
  // Creating a file in a folder needs search permission as well as write permission.
  if (access(feedback_dir.c_str(), W_OK | X_OK) != 0)
    return "the feedback folder " + feedback_dir + " cannot be written";
  return "";
}

void report_kattis_grade(const BridgeRequest& request, const Grade& grade) {
  // This call does not return, so the lines below see verdicts only.
  if (grade.kind == Grade::Kind::judge_error) report_kattis_judge_error(request.feedback_dir, grade.reason);
  const bool is_accepted = accepted(request, grade.points);
  bool written = write_feedback(request.feedback_dir, "judgemessage.txt", grade.line + "\n");
  if (written && is_accepted && request.partial) {
    written = write_feedback(request.feedback_dir, "score.txt", std::to_string(grade.points) + "\n");
  }
  if (!written)
    report_kattis_judge_error(request.feedback_dir, "the feedback files cannot be written in " + request.feedback_dir);
  std::exit(is_accepted ? kattis_accepted : kattis_rejected);
}

void report_kattis_judge_error(const std::string& feedback_dir, const std::string& reason) {
  const std::string line = "judge error: " + one_line(reason) + "\n";
  // The result is ignored because the reason still goes to standard output.
  if (!feedback_dir.empty()) write_feedback(feedback_dir, "judgeerror.txt", one_line(reason) + "\n");
  write_text(1, line);
  std::exit(kattis_judge_error);
}
