/*
 * Runs a checker as a child process under a deadline. start_checker forks and learns over a pipe
 * whether exec succeeded; the pid it sets then goes to wait_checker, or to stop_checker to end the
 * run early. Both reap the child, so a pid is good for one of them only.
 */
#include "checker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "host_calls.h"

namespace {

// In the child between fork and exec, where only plain system calls are safe:
// any failure is sent to the parent as its errno over `report`.
[[noreturn]] void become_checker(const char* program, char* const* argv, const char* folder, const char* screen,
                                 int report) {
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = open(screen, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int errors = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // chdir comes after the opens, so that a relative screen path is resolved from the caller's
  // folder.
  if (input >= 0 && output >= 0 && errors >= 0 && dup2(input, 0) == 0 && dup2(output, 1) == 1 && dup2(errors, 2) == 2 &&
      chdir(folder) == 0) {
    execv(program, argv);
  }
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

bool reap(pid_t pid, int& status, int options) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, options);
    if (done >= 0 || errno != EINTR) return done == pid;
  }
}

}  // namespace

std::string start_checker(const std::string& program, const std::string& folder, const std::string& output_name,
                          const std::string& screen_path, pid_t& pid) {
  std::vector<std::string> words = {program, output_name, "0"};
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged until the fork. All of
  // this is built before it, since the child may not allocate.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return system_failure("cannot start the checker");
  pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return system_failure("cannot start the checker", error);
  }
  if (pid == 0) become_checker(program.c_str(), argv.data(), folder.c_str(), screen_path.c_str(), report[1]);
  // While the parent held this end open, the read below would never see end of file.
  close(report[1]);
  int error = 0;
  const ssize_t got = read_some(report[0], &error, sizeof error);
  close(report[0]);
  // A successful exec closes the child's end with nothing written, so zero bytes mean that the
  // checker has started.
  if (got == 0) return "";
  int status = 0;
  reap(pid, status, 0);
  return system_failure("cannot run the checker " + program, got == sizeof error ? error : EIO);
}

CheckerExit wait_checker(pid_t pid, const Deadline& deadline) {
  // Polls, from 50 microseconds up to 10 milliseconds apart: a small test is
  // seen at once and a long run costs few wake-ups.
  long pause_ns = 50'000;
  for (;;) {
    int status = 0;
    // Asked before the deadline is, so a checker that has already ended keeps its own result.
    if (reap(pid, status, WNOHANG)) {
      if (WIFSIGNALED(status)) return {CheckerExit::Kind::signalled, WTERMSIG(status)};
      return {CheckerExit::Kind::exited, WEXITSTATUS(status)};
    }
    if (deadline.passed()) {
      stop_checker(pid);
      return {CheckerExit::Kind::timed_out, 0};
    }
    const timespec pause = {0, pause_ns};
    nanosleep(&pause, nullptr);
    // Eight doublings take the pause from 50 microseconds to 12.8 milliseconds, where it stays.
    if (pause_ns < 10'000'000) pause_ns *= 2;
  }
}

void stop_checker(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  reap(pid, status, 0);
}
