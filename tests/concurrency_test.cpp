#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "text/file_lock.h"
#include "end_to_end.h"
#include "scratch_directory.h"

// Runs of the four programs at the same time in one directory: each result
// file is locked while it is opened and while a run's line is written, and a
// new one appears with its header already in it, so every run's line lands
// once and whole, and the score sheet has one header, that of the run that
// created it. A lock is never held during a check, and a wait for one is
// bounded.

namespace {

// Children wait at the gate until it opens, so that a whole batch starts at once.
class Gate {
 public:
  Gate() {
    if (pipe(ends_) != 0) ADD_FAILURE() << "pipe";
  }
  ~Gate() { open_now(); }
  void wait_in_child() const {
    close(ends_[1]);
    char byte;
    while (read(ends_[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(ends_[0]);
  }
  void open_now() {
    for (int& end : ends_) {
      if (end >= 0) close(end);
      end = -1;
    }
  }

 private:
  int ends_[2] = {-1, -1};
};

struct CheckerRun {
  std::string program;
  int test = 0;
  pid_t pid = -1;
  std::string screen_path;
  std::string errors_path;
};

// Starts the run in `directory`, its screen and errors going to files of
// `scratch`; the child waits at `gate` before exec when one is given.
void start(CheckerRun& run, const std::string& directory, const std::string& scratch, const Gate* gate, int index) {
  run.screen_path = scratch + "/screen." + std::to_string(index);
  run.errors_path = scratch + "/errors." + std::to_string(index);
  const int screen = open(run.screen_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errors = open(run.errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (screen >= 0 && errors >= 0) {
    run.pid = spawn({.path = program_path(run.program),
                     .arguments = {checker_program(run.program).output, std::to_string(run.test)},
                     .directory = directory,
                     .output = screen,
                     .errors = errors,
                     .at_start = [gate] {
                       if (gate != nullptr) gate->wait_in_child();
                     }});
  }
  if (screen >= 0) close(screen);
  if (errors >= 0) close(errors);
  if (run.pid < 0) ADD_FAILURE() << "cannot start " << run.program;
}

// The run's exit status; a run still going after `bound` is killed (-1).
int finish(const CheckerRun& run, std::chrono::seconds bound = std::chrono::seconds(run_bound_seconds)) {
  const int status = wait_within(run.pid, bound);
  if (status < 0) ADD_FAILURE() << run.program << " outlived its bound of " << bound.count() << " s";
  return status;
}

// The lines of a text, each without its CR LF; a last line without one is
// kept with a mark so that it cannot pass for a whole line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back("<unended>" + text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::map<std::string, int> count(const std::vector<std::string>& lines) {
  std::map<std::string, int> counts;
  for (const std::string& line : lines) ++counts[line];
  return counts;
}

std::string without_line_end(const std::string& line) { return line.substr(0, line.size() - 2); }

// Each program answers its own way in the shared directory: tavik and olmo
// correctly, zarpa wrongly, vilmak with no output at all.
Files shared_directory_files() {
  Files files;
  for (const CheckerProgram& p : checker_programs()) {
    for (const auto& [name, bytes] : p.correct) files[name] = bytes;
  }
  files["zarpa.out"] = checker_program("zarpa").wrong_output;
  files.erase("vilmak.out");
  return files;
}

struct Expected {
  std::string screen;
  std::string sheet_line;
  std::string tally_line;
};

Expected expected_of(const CheckerRun& run) {
  const CheckerProgram& p = checker_program(run.program);
  if (p.name == "zarpa") {
    const std::string line = verdict_line(run.test, p.wrong_message, 0);
    return {p.wrong_diagnostics + line, line, tally_line(run.test, 0)};
  }
  if (p.name == "vilmak") {
    const std::string line = verdict_line(run.test, p.absence, 0);
    return {line, line, tally_line(run.test, 0)};
  }
  const std::string line = verdict_line(run.test, "OK!", 10);
  return {p.diagnostics + line, line, tally_line(run.test, 10)};
}

// Runs `runs` in batches of `batch`, each batch released at once; checks each
// run's screen, errors and exit status.
void run_in_batches(std::vector<CheckerRun>& runs, const std::string& directory, std::size_t batch) {
  const ScratchDirectory screens;  // the runs' standard output and errors
  const std::string& scratch = screens.path();
  for (std::size_t first = 0; first < runs.size(); first += batch) {
    const std::size_t last = std::min(runs.size(), first + batch);
    {
      Gate gate;
      for (std::size_t i = first; i < last; ++i) start(runs[i], directory, scratch, &gate, static_cast<int>(i));
    }
    for (std::size_t i = first; i < last; ++i) {
      const CheckerRun& run = runs[i];
      EXPECT_EQ(finish(run), 0) << run.program << " test " << run.test;
      EXPECT_EQ(visible(read_file(run.screen_path)), visible(expected_of(run).screen)) << run.program;
      EXPECT_EQ(read_file(run.errors_path), "") << run.program;
    }
  }
}

// Checks that the result files hold `header_lines` and then exactly one whole
// line for each run, in any order, and that nothing else was left behind.
void expect_every_line_once(const std::string& directory, const std::vector<CheckerRun>& runs, const Files& files,
                            const std::string& sheet_name, const std::string& tally_name,
                            const std::vector<std::string>& sheet_before,
                            const std::vector<std::string>& tally_before) {
  const Files after = read_files(directory);
  Files expected_names = files;
  expected_names[sheet_name];
  expected_names[tally_name];
  std::vector<std::string> names;
  std::vector<std::string> wanted;
  for (const auto& [name, bytes] : after) names.push_back(name);
  for (const auto& [name, bytes] : expected_names) wanted.push_back(name);
  EXPECT_EQ(names, wanted) << "no other file, temporary ones included, may be left";
  for (const auto& [name, bytes] : files) {
    if (name == sheet_name || name == tally_name) continue;
    EXPECT_EQ(after.at(name), bytes) << name;
  }

  const std::string sheet = after.count(sheet_name) ? after.at(sheet_name) : "";
  const std::string tally = after.count(tally_name) ? after.at(tally_name) : "";
  std::vector<std::string> sheet_lines = lines_of(sheet);
  std::vector<std::string> tally_lines = lines_of(tally);

  // The earlier text stays first, line for line.
  ASSERT_GE(sheet_lines.size(), sheet_before.size());
  ASSERT_GE(tally_lines.size(), tally_before.size());
  EXPECT_TRUE(std::equal(sheet_before.begin(), sheet_before.end(), sheet_lines.begin())) << visible(sheet);
  EXPECT_TRUE(std::equal(tally_before.begin(), tally_before.end(), tally_lines.begin())) << visible(tally);
  sheet_lines.erase(sheet_lines.begin(), sheet_lines.begin() + static_cast<std::ptrdiff_t>(sheet_before.size()));
  tally_lines.erase(tally_lines.begin(), tally_lines.begin() + static_cast<std::ptrdiff_t>(tally_before.size()));

  if (sheet_before.empty()) {
    // A new sheet: the header of whichever program created it, once.
    ASSERT_FALSE(sheet_lines.empty());
    const std::string header = sheet_lines.front();
    bool known = false;
    for (const CheckerProgram& p : checker_programs()) known = known || header == without_line_end(p.header);
    EXPECT_TRUE(known) << header;
    sheet_lines.erase(sheet_lines.begin());
  }

  std::vector<std::string> sheet_wanted;
  std::vector<std::string> tally_wanted;
  for (const CheckerRun& run : runs) {
    const Expected e = expected_of(run);
    sheet_wanted.push_back(without_line_end(e.sheet_line));
    tally_wanted.push_back(without_line_end(e.tally_line));
  }
  EXPECT_EQ(count(sheet_lines), count(sheet_wanted));
  EXPECT_EQ(count(tally_lines), count(tally_wanted));
}

std::vector<CheckerRun> mixed_runs(int total) {
  std::vector<CheckerRun> runs;
  for (int i = 0; i < total; ++i) {
    CheckerRun run;
    run.program = checker_programs()[static_cast<std::size_t>(i) % 4].name;
    run.test = (i / 4) % 10;
    runs.push_back(run);
  }
  return runs;
}

TEST(Concurrency, FourHundredRunsInOneDirectory) {
  const Files files = shared_directory_files();
  const ScratchDirectory case_directory;
  const std::string& directory = case_directory.path();
  write_files(directory, files);
  std::vector<CheckerRun> runs = mixed_runs(400);
  run_in_batches(runs, directory, 16);
  expect_every_line_once(directory, runs, files, "borderou.rez", "PUNCTAJ.TXT", {}, {});
}

// Many fresh directories, each with a batch racing to create the result files.
TEST(Concurrency, RunsRacingToCreateTheResultFiles) {
  const Files files = shared_directory_files();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const ScratchDirectory case_directory;
    const std::string& directory = case_directory.path();
    write_files(directory, files);
    std::vector<CheckerRun> runs = mixed_runs(16);
    std::rotate(runs.begin(), runs.begin() + round % 4, runs.end());
    run_in_batches(runs, directory, 16);
    expect_every_line_once(directory, runs, files, "borderou.rez", "PUNCTAJ.TXT", {}, {});
    if (HasFailure()) break;
  }
}

// Existing result files with other capitals and an end mark: the first run
// to hold each file cuts it, and every run appends to it in place.
TEST(Concurrency, RunsAppendingToExistingResultFiles) {
  const std::vector<std::string> sheet_before = {"Problema OLMO", "Test 9 OK! 10 puncte"};
  const std::vector<std::string> tally_before = {"10 9"};
  Files files = shared_directory_files();
  files["BORDEROU.REZ"] = "Problema OLMO\r\nTest 9 OK! 10 puncte\r\n\x1A";
  files["punctaj.txt"] = "10 9\r\n\x1A";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const ScratchDirectory case_directory;
    const std::string& directory = case_directory.path();
    write_files(directory, files);
    std::vector<CheckerRun> runs = mixed_runs(32);
    run_in_batches(runs, directory, 32);
    expect_every_line_once(directory, runs, files, "BORDEROU.REZ", "punctaj.txt", sheet_before, tally_before);
    if (HasFailure()) break;
  }
}

bool still_running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// While another process holds a result file, a run waits before touching it,
// the cut at the end mark included, and goes on once the file is released.
TEST(Concurrency, RunWaitsForAResultFileHeldByAnother) {
  for (const std::string held : {"PUNCTAJ.TXT", "borderou.rez"}) {
    SCOPED_TRACE(held);
    const CheckerProgram& vilmak = checker_program("vilmak");
    Files files = vilmak.correct;
    files["PUNCTAJ.TXT"] = "10 1\r\n\x1A";
    files["borderou.rez"] = "Problema VilmaK\r\nTest 1 OK! 10 puncte\r\n\x1A";
    const ScratchDirectory case_directory;
    const std::string& directory = case_directory.path();
    const ScratchDirectory screens;  // the runs' standard output and errors
    const std::string& scratch = screens.path();
    write_files(directory, files);

    const int holder = open((directory + "/" + held).c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    CheckerRun run;
    run.program = "vilmak";
    run.test = 3;
    start(run, directory, scratch, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(still_running(run.pid));
    // The tally is opened first, so holding the sheet lets the run cut the tally.
    Files meanwhile = files;
    if (held == "borderou.rez") meanwhile["PUNCTAJ.TXT"] = "10 1\r\n";
    EXPECT_EQ(read_files(directory), meanwhile);
    close(holder);

    EXPECT_EQ(finish(run), 0);
    EXPECT_EQ(visible(read_file(run.screen_path)), visible(verdict_line(3, "OK!", 10)));
    Files expected = files;
    expected["PUNCTAJ.TXT"] = "10 1\r\n10 3\r\n";
    expected["borderou.rez"] = "Problema VilmaK\r\nTest 1 OK! 10 puncte\r\nTest 3 OK! 10 puncte\r\n";
    EXPECT_EQ(read_files(directory), expected);
  }
}

// A lock held past the bound ends the run with run-time error 5, the files as
// they were (the tally's cut at its end mark aside, when the sheet is the one
// held). Both files are tried at once, so the test takes the bound once.
TEST(Concurrency, LockHeldPastTheBoundEndsTheRunWithError5) {
  const CheckerProgram& vilmak = checker_program("vilmak");
  Files files = vilmak.correct;
  files["PUNCTAJ.TXT"] = "10 1\r\n\x1A";
  files["borderou.rez"] = "Problema VilmaK\r\nTest 1 OK! 10 puncte\r\n\x1A";
  const std::vector<std::string> held_names = {"PUNCTAJ.TXT", "borderou.rez"};
  std::vector<std::string> directories;
  std::vector<int> holders;
  std::vector<CheckerRun> runs(held_names.size());
  const std::string scratch = make_temporary_directory();
  const auto start_time = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < held_names.size(); ++i) {
    directories.push_back(make_temporary_directory());
    write_files(directories[i], files);
    holders.push_back(open((directories[i] + "/" + held_names[i]).c_str(), O_RDONLY));
    ASSERT_GE(holders[i], 0);
    ASSERT_EQ(flock(holders[i], LOCK_EX), 0);
    runs[i].program = "vilmak";
    runs[i].test = 3;
    start(runs[i], directories[i], scratch, nullptr, static_cast<int>(i));
  }
  for (std::size_t i = 0; i < held_names.size(); ++i) {
    SCOPED_TRACE(held_names[i]);
    EXPECT_EQ(finish(runs[i], std::chrono::seconds(lock_wait_seconds + 15)), 5);
    EXPECT_EQ(visible(mask_error_location(read_file(runs[i].screen_path))), visible(error_report(5)));
    Files expected = files;
    if (held_names[i] == "borderou.rez") expected["PUNCTAJ.TXT"] = "10 1\r\n";
    EXPECT_EQ(read_files(directories[i]), expected);
  }
  const auto waited = std::chrono::steady_clock::now() - start_time;
  EXPECT_GE(waited, std::chrono::seconds(lock_wait_seconds - 1)) << "the runs gave up before the bound";
  for (std::size_t i = 0; i < held_names.size(); ++i) {
    close(holders[i]);
    remove_directory(directories[i]);
  }
  remove_directory(scratch);
}

// The descriptor of `run` that is open on `name` of the run's directory, as
// /proc shows it; false until there is one.
bool has_open(pid_t pid, const std::string& name) {
  for (int descriptor = 3; descriptor < 16; ++descriptor) {
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string path(target, static_cast<std::size_t>(length));
    if (path.size() > name.size() && path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
      return true;
  }
  return false;
}

// A run checking a huge output holds no lock: stopped in the middle of its
// check, it leaves both result files free, and another run grades in the
// same directory meanwhile.
TEST(Concurrency, RunCheckingAHugeOutputHoldsUpNoOtherRun) {
  if (access("/proc/self/fd", R_OK) != 0) GTEST_SKIP() << "no /proc to see when the run is checking";
  const CheckerProgram& olmo = checker_program("olmo");
  Files files = with(olmo.correct, {{"Vilmak.ok", "17\r\n"}});
  files["PUNCTAJ.TXT"] = "10 1\r\n";
  files["borderou.rez"] = "Problema VilmaK\r\nTest 1 OK! 10 puncte\r\n";
  const ScratchDirectory case_directory;
  const std::string& directory = case_directory.path();
  const ScratchDirectory screens;  // the runs' standard output and errors
  const std::string& scratch = screens.path();
  write_files(directory, files);
  // Blank bytes without end, taking no room: a file with a hole.
  const int huge = open((directory + "/vilmak.out").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(huge, 0);
  bool sized = false;
  for (off_t size = off_t{1} << 40; !sized && size >= (off_t{1} << 32); size >>= 2) sized = ftruncate(huge, size) == 0;
  close(huge);
  ASSERT_TRUE(sized) << "no file with a hole of 4 GiB or more here";

  CheckerRun checking;
  checking.program = "vilmak";
  checking.test = 2;
  start(checking, directory, scratch, nullptr, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!has_open(checking.pid, "vilmak.out") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(kill(checking.pid, SIGSTOP), 0);
  EXPECT_TRUE(has_open(checking.pid, "vilmak.out")) << "the run never reached its check";

  for (const char* name : {"PUNCTAJ.TXT", "borderou.rez"}) {
    const int probe = open((directory + "/" + name).c_str(), O_RDONLY);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << name << " is held during the check";
    close(probe);
  }
  CheckerRun other;
  other.program = "olmo";
  other.test = 3;
  start(other, directory, scratch, nullptr, 1);
  EXPECT_EQ(finish(other, std::chrono::seconds(10)), 0);
  EXPECT_EQ(visible(read_file(other.screen_path)), visible(verdict_line(3, "OK!", 10)));

  kill(checking.pid, SIGKILL);
  kill(checking.pid, SIGCONT);
  finish(checking, std::chrono::seconds(10));
  unlink((directory + "/vilmak.out").c_str());
  EXPECT_EQ(read_files(directory), with(files, {{"PUNCTAJ.TXT", "10 1\r\n10 3\r\n"},
                                {"borderou.rez", files["borderou.rez"] + verdict_line(3, "OK!", 10)}}));
}

// A device is never locked: its lock is shared by every process of the
// machine, so a run sending its results to /dev/null must not wait for one
// held elsewhere.
TEST(Concurrency, NoRunWaitsForALockOnADevice) {
  const int holder = open("/dev/null", O_RDONLY);
  ASSERT_GE(holder, 0);
  if (flock(holder, LOCK_EX | LOCK_NB) != 0) GTEST_SKIP() << "another process holds the lock of /dev/null";
  const CheckerProgram& vilmak = checker_program("vilmak");
  const ScratchDirectory case_directory;
  const std::string& directory = case_directory.path();
  const ScratchDirectory screens;  // the runs' standard output and errors
  const std::string& scratch = screens.path();
  write_files(directory, vilmak.correct);
  ASSERT_EQ(symlink("/dev/null", (directory + "/borderou.rez").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (directory + "/PUNCTAJ.TXT").c_str()), 0);
  CheckerRun run;
  run.program = "vilmak";
  run.test = 3;
  start(run, directory, scratch, nullptr, 0);
  EXPECT_EQ(finish(run, std::chrono::seconds(10)), 0);
  close(holder);
  EXPECT_EQ(visible(read_file(run.screen_path)), visible(verdict_line(3, "OK!", 10)));
}

}  // namespace
