#pragma once

#include <string>
#include "system/text_view.h"

// The files a judge reads back from its feedback folder. Each is written to a
// new file of its own and then renamed into place, so that a symbolic link
// planted under the name is replaced and never followed, two runs sharing the
// folder leave each file with one run's whole text, and a write cut short
// (a full disk, a file-size limit) leaves no file rather than part of one.

// A feedback file ready to be put: both paths and the text are built
// beforehand, so that putting it needs no memory and only calls that a signal
// handler may make (the time bound puts its judge error from one).
struct PreparedFeedback {
  std::string path;       // feedback_dir/name
  std::string temporary;  // feedback_dir/.name.PID, unique among running processes
  std::string text;
};

PreparedFeedback prepare_feedback(const std::string& feedback_dir, TextView name, std::string text);

// False when the file could not be put; nothing of it is then left behind.
// The catchable signals are held meanwhile (signal_hold.h): only SIGKILL can
// leave the temporary file.
bool put_feedback(const PreparedFeedback& file);

// Why `feedback_dir` cannot take the feedback files, or "".
std::string feedback_folder_failure(const std::string& feedback_dir);

// A judge error as the package protocol and CMS give it, made ready to be
// put: its reason on one line, on standard error after "judge error: ", and,
// when `feedback_dir` is not empty, in feedback_dir/judgeerror.txt.
struct PreparedJudgeError {
  std::string line;
  bool to_feedback_folder = false;
  PreparedFeedback file;
};

PreparedJudgeError prepare_judge_error(const std::string& feedback_dir, const std::string& reason);

// Puts the file, then the line. With `wait` false standard error is written
// only if it takes the line now; the time bound puts its reason so, from its
// signal handler.
void put_judge_error(const PreparedJudgeError& error, bool wait);
