/*
 * Runs the checker in fresh directories and watches which names turn up there. One test collects
 * inotify events over a whole run; the other kills runs after short random delays and inspects
 * what is left. Both first probe whether an unnamed file can be linked, and skip where it cannot.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end.h"

// A new score sheet is written while it has no name and then linked under
// its own, so the name appears with the header in it, and no other name ever
// appears in the directory: a run killed at any moment leaves no temporary
// file and no second link to the sheet.

namespace {

const CheckerProgram& vilmak = checker_program("vilmak");

// Empty when the directory's file system makes files without a name that can
// then be linked, as the checker does; otherwise why not.
std::string unnamed_files_refused(const std::string& directory) {
  const int descriptor = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (descriptor < 0) return "the file system of " + directory + " makes no file without a name (O_TMPFILE)";
  const std::string probe = directory + "/probe";
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  // The first way needs /proc, the second may need a privilege. Once the first succeeds the second
  // is not tried, as the name would already exist.
  bool linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, probe.c_str(), AT_SYMLINK_FOLLOW) == 0;
  linked = linked || linkat(descriptor, "", AT_FDCWD, probe.c_str(), AT_EMPTY_PATH) == 0;
  close(descriptor);
  unlink(probe.c_str());
  return linked ? "" : "a file without a name cannot be linked here (no /proc, no privilege)";
}

TEST(SheetCreation, NoOtherNameEverAppears) {
  const std::string directory = make_temporary_directory();
  write_files(directory, vilmak.correct);
  const std::string refused = unnamed_files_refused(directory);
  if (!refused.empty()) {
    remove_directory(directory);
    GTEST_SKIP() << refused << "; the sheet is made under a temporary name there";
  }
  // The watch starts after the input files and the probe, so their names are not reported. Without
  // IN_NONBLOCK the last read would wait forever on an empty queue.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, directory.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  const RunOutcome outcome = run_program_in(directory, "vilmak", {"vilmak.out", "3"});

  std::vector<std::string> appeared;
  alignas(inotify_event) char events[65536];
  ssize_t got = 0;
  while ((got = read(watch, events, sizeof events)) > 0) {
    // Events vary in size: a fixed header, then len bytes of padded name, so a fixed stride would
    // misread the next one.
    for (char* p = events; p < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0) appeared.emplace_back(event->name);
      p += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  remove_directory(directory);
  expect_outcome(outcome, graded(vilmak, "new_sheet", vilmak.correct, "OK!", 10));
  // The order counts too: the tally appears before the sheet, each once.
  EXPECT_EQ(appeared, (std::vector<std::string>{"PUNCTAJ.TXT", "borderou.rez"}));
}

pid_t start_vilmak(const std::string& directory) {
  return spawn({.path = program_path("vilmak"), .arguments = {"vilmak.out", "3"}, .directory = directory});
}

TEST(SheetCreation, RunsKilledAtAnyMomentLeaveNoExtraFile) {
  const std::string probe_directory = make_temporary_directory();
  const std::string refused = unnamed_files_refused(probe_directory);
  remove_directory(probe_directory);
  if (!refused.empty()) GTEST_SKIP() << refused << "; a run killed there may leave a temporary file";
  // The fixed seed repeats the same delays, 0 to 1500 microseconds, though scheduling still shifts
  // where each kill lands.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay(0, 1500);
  const std::vector<std::string> allowed = {"PUNCTAJ.TXT", "Vilmak.ok", "borderou.rez", "vilmak.out"};
  const std::string line = verdict_line(3, "OK!", 10);
  for (int round = 0; round < 100 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string directory = make_temporary_directory();
    write_files(directory, vilmak.correct);
    const pid_t run = start_vilmak(directory);
    ASSERT_GT(run, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(run, SIGKILL);
    // Reaping comes before the listing, so the run can no longer change the directory. A run that
    // ended before the kill is also collected here.
    wait_for(run);
    for (const std::string& name : entry_names(directory)) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << name;
    }
    struct stat info{};
    // A run killed early may have no sheet yet; then only the names are checked.
    if (lstat((directory + "/borderou.rez").c_str(), &info) == 0) {
      EXPECT_EQ(info.st_nlink, 1u);
      const std::string sheet = read_files(directory)["borderou.rez"];
      // A kill between the two writes leaves the header alone; a partial header or line fails.
      EXPECT_TRUE(sheet == vilmak.header || sheet == vilmak.header + line) << visible(sheet);
    }
    remove_directory(directory);
  }
}

}  // namespace
