#include "feedback_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/signal_hold.h"
#include "standard_streams.h"

PreparedFeedback prepare_feedback(const std::string& feedback_dir, TextView name, std::string text) {
  PreparedFeedback file;
  file.path = feedback_dir + "/" + std::string(name);
  file.temporary = feedback_dir + "/." + std::string(name) + "." + std::to_string(getpid());
  file.text = std::move(text);
  return file;
}

bool put_feedback(const PreparedFeedback& file) {
  // A signal that ends the run acts once the file is in place or gone, never
  // in between, where it would leave the temporary file for the judge to show.
  const SignalHold hold;
  // A leftover of a killed run that had this process number, or a link planted there.
  unlink(file.temporary.c_str());
  const int descriptor =
      open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  const bool written = write_text(descriptor, file.text);
  const bool closed = close(descriptor) == 0;
  if (written && closed && rename(file.temporary.c_str(), file.path.c_str()) == 0) return true;
  unlink(file.temporary.c_str());
  return false;
}

std::string feedback_folder_failure(const std::string& feedback_dir) {
  struct stat info{};
  if (stat(feedback_dir.c_str(), &info) != 0) return "the feedback folder " + feedback_dir + " does not exist";
  if (!S_ISDIR(info.st_mode)) return "the feedback folder " + feedback_dir + " is not a folder";
  if (access(feedback_dir.c_str(), W_OK | X_OK) != 0)
    return "the feedback folder " + feedback_dir + " cannot be written";
  return "";
}

PreparedJudgeError prepare_judge_error(const std::string& feedback_dir, const std::string& reason) {
  PreparedJudgeError error;
  const std::string line = one_line(reason) + "\n";
  error.line = "judge error: " + line;
  error.to_feedback_folder = !feedback_dir.empty();
  if (error.to_feedback_folder) error.file = prepare_feedback(feedback_dir, "judgeerror.txt", line);
  return error;
}

void put_judge_error(const PreparedJudgeError& error, bool wait) {
  if (error.to_feedback_folder) put_feedback(error.file);
  if (wait) {
    write_text(STDERR_FILENO, error.line);
  } else {
    write_text_now(STDERR_FILENO, error.line);
  }
}
