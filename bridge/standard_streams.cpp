/*
 * Checks and rearranges the process's three standard descriptors. What must outlast a call sits in
 * two file-level variables: the descriptor that now holds the judge's standard output, which stays
 * 1 until it is set aside, and whether standard error was writable.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace {

int saved_standard_output = STDOUT_FILENO;
bool standard_error_was_open = true;

}  // namespace

std::string standard_input_failure() {
  const int flags = fcntl(0, F_GETFL);
  if (flags < 0) return "standard input, the team output, is not open";
  if ((flags & O_ACCMODE) == O_WRONLY) return "standard input, the team output, is not open for reading";
  struct stat info{};
  if (fstat(0, &info) != 0 || S_ISDIR(info.st_mode)) return "standard input, the team output, is a folder";
  // A person typing would be read as the team output until the time bound.
  if (isatty(0) == 1) {
    return "standard input is a terminal: the team output goes on standard input (... feedback_dir < team_output)";
  }
  return "";
}

void note_standard_error_at_start() {
  const int flags = fcntl(STDERR_FILENO, F_GETFL);
  // Write-only and read-write both count as open.
  standard_error_was_open = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool standard_error_open_at_start() { return standard_error_was_open; }

void read_standard_input_as_it_comes() {
  const int flags = fcntl(0, F_GETFL);
  // Clears that one flag and keeps the others; it belongs to the open file, so other holders of
  // the same pipe see the change.
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) fcntl(0, F_SETFL, flags & ~O_NONBLOCK);
}

std::string set_standard_output_aside() {
  // The lower limit of 3 keeps the copy off descriptors 0 to 2, even when one is closed, and
  // close-on-exec keeps it from programs started later.
  const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) return std::string("cannot keep standard output apart: ") + std::strerror(errno);
  int screen[2];
  if (pipe(screen) != 0) return std::string("cannot make a pipe for the check's screen: ") + std::strerror(errno);
  if (dup2(screen[1], STDOUT_FILENO) < 0) return std::string("cannot place the check's screen: ") + std::strerror(errno);
  // Descriptor 1 now holds the writing end, so this second one is spare.
  close(screen[1]);
  fcntl(screen[0], F_SETFD, FD_CLOEXEC);
  // The reading end stays open, unread, so that a write to the screen never fails.
  saved_standard_output = saved;
  return "";
}

int judge_standard_output() { return saved_standard_output; }
