#pragma once

#include <sys/types.h>

#include <string>

#include "deadline.h"

// One checker process, run as a grading harness runs it: in the test's
// folder, as test 0, with nothing on standard input and its screen kept in a
// file outside that folder.

// Starts `program` in `folder` with the arguments `output_name 0`, standard
// output to `screen_path` and standard input and error on /dev/null. Returns
// why it could not start, or "" with `pid` set.
std::string start_checker(const std::string& program, const std::string& folder, const std::string& output_name,
                          const std::string& screen_path, pid_t& pid);

struct CheckerExit {
  enum class Kind { exited, signalled, timed_out } kind = Kind::timed_out;
  int value = 0;  // the exit status, or the signal number
};

// Waits for the checker to end; past the deadline it is killed.
CheckerExit wait_checker(pid_t pid, const Deadline& deadline);

// Kills the checker and waits for it to be gone.
void stop_checker(pid_t pid);
