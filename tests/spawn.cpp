#include "spawn.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace {

// Closes every descriptor from 3 up, so that the program starts with only the
// standard ones, as a harness's checker would.
void close_other_descriptors() {
  rlimit limit{};
  long top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                 ? static_cast<long>(limit.rlim_cur)
                 : 65536;
  if (top > 65536) top = 65536;
  for (int descriptor = 3; descriptor < top; ++descriptor) close(descriptor);
}

// Makes `descriptor` (or /dev/null for -1) the standard descriptor `target`.
void set_standard(int descriptor, int target) {
  if (descriptor < 0) descriptor = open("/dev/null", target == 0 ? O_RDONLY : O_WRONLY);
  if (descriptor < 0 || dup2(descriptor, target) < 0) _exit(125);
}

int status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

pid_t spawn(const Spawn& how) {
  std::vector<std::string> words = {how.path};
  words.insert(words.end(), how.arguments.begin(), how.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child != 0) {
    if (child > 0) setpgid(child, child);  // whichever of the two runs first
    return child;
  }
  if (how.at_start) how.at_start();
  // Each source is duplicated out of the way first, so that one standard
  // descriptor given as the source of another is not lost when it is replaced.
  const int sources[3] = {how.input < 0 ? -1 : dup(how.input), how.output < 0 ? -1 : dup(how.output),
                          how.errors < 0 ? -1 : dup(how.errors)};
  for (int target = 0; target < 3; ++target) set_standard(sources[target], target);
  close_other_descriptors();
  setpgid(0, 0);
  if (!how.directory.empty() && chdir(how.directory.c_str()) != 0) _exit(126);
  if (how.before_exec) how.before_exec();
  // PATH is looked up after the hook, which may have set the environment.
  if (how.path.find('/') == std::string::npos) execvp(how.path.c_str(), argv.data());
  else execv(how.path.c_str(), argv.data());
  _exit(127);
}

int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status_of(status);
}

int wait_within(pid_t child, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return status_of(status);
    if (ended < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(-child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

void hold_sigpipe_in_this_thread() {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}
