#include "fuzz_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "fuzz_support.h"

namespace {

// A finding ends the fuzzer from a signal handler or a sanitizer's report,
// where no exit handler runs. So a child of its own removes the folder once
// the fuzzer is gone, however it ended: it waits on a pipe whose only write
// end the fuzzer holds, and the read ends when the fuzzer's descriptors close.
// Everything it needs is made before the fork; it then only reads and execs.
void remove_when_gone(const std::string& folder) {
  int ends[2];
  require(pipe2(ends, O_CLOEXEC) == 0);
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  require(quiet >= 0);
  std::string target = folder;
  char remove[] = "/bin/rm";
  char flags[] = "-rf";
  char* const words[] = {remove, flags, target.data(), nullptr};
  const pid_t watcher = fork();
  require(watcher >= 0);
  if (watcher == 0) {
    // An interrupt from the terminal reaches the whole group; this child
    // outlives it to clean up after the fuzzer.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    // It holds none of the caller's streams, so a pipe reading the fuzzer's
    // output ends with the fuzzer.
    close(ends[1]);
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    char byte = 0;
    while (read(ends[0], &byte, 1) != 0) {
    }
    execv(remove, words);
    _exit(1);
  }
  close(ends[0]);
  close(quiet);
}

}  // namespace

std::string temporary_parent() {
  const char* const temporary = std::getenv("TMPDIR");
  return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

std::string make_fuzz_folder(const std::string& parent, std::string_view name) {
  std::string pattern = parent + "/" + std::string(name) + "-XXXXXX";
  require(mkdtemp(pattern.data()) != nullptr);
  remove_when_gone(pattern);
  return pattern;
}
