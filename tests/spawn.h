#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Starts a built program as a harness would: its standard descriptors set,
// every other descriptor closed, in a working directory of the case's, in a
// process group of its own so that a run and its helpers can be killed
// together.

// Runs in the started process before exec; it may end it with _exit.
using ChildSetup = std::function<void()>;

struct Spawn {
  std::string path = {};               // the program; a name without a slash is looked up in PATH
  std::vector<std::string> arguments = {};  // argument 1 onwards
  std::string directory = {};          // empty: the test's own working directory
  // Descriptors of the test's process that become 0, 1 and 2; -1 is /dev/null.
  int input = -1;
  int output = -1;
  int errors = -1;
  // Right after the fork, before any descriptor is touched: a gate to wait at.
  ChildSetup at_start = {};
  // Once the descriptors are set and the directory entered, just before exec:
  // a case may close or replace descriptors, lower limits or drop privileges.
  ChildSetup before_exec = {};
};

// The started process's id (the id of its group too), or -1 when it could
// not be started. In the process, a failed chdir ends it with 126 and a
// failed exec with 127.
pid_t spawn(const Spawn& how);

// The exit status of `child`, or 128 + the signal number that ended it.
int wait_for(pid_t child);

// The same, or -1 once `child` has outlived `bound`: its whole group is then
// killed, so that no helper it started lingers either.
int wait_within(pid_t child, std::chrono::milliseconds bound);

// For a thread that feeds a started program's pipe: a program that stops
// reading must end the write with an error, not the test. SIGPIPE is held in
// the calling thread alone, where the broken pipe's signal stays pending and
// is dropped when the thread ends: the test process's own signals never change.
void hold_sigpipe_in_this_thread();
