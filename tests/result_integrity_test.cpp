#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end.h"

// Both result files get their line or neither, and neither ends in part of a
// line, whatever stops the run between the two writes: a signal, a file that
// can grow but never shrink, another writer, a second run holding the other
// lock, no descriptor to spare, or a start-up that cannot make the standard
// descriptors safe. The faults are injected with strace where a case needs
// one at an exact system call; where strace is missing, those cases are
// skipped.

namespace {

const CheckerProgram& vilmak = checker_program("vilmak");
const std::vector<std::string> test_3 = {"vilmak.out", "3"};
const std::string ok_line = verdict_line(3, "OK!", 10);
const std::string earlier_tally = tally_line(1, 10);
const Files earlier = {{"PUNCTAJ.TXT", earlier_tally}, {"borderou.rez", vilmak.header}};
const Files appended = {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10)}, {"borderou.rez", vilmak.header + ok_line}};

constexpr const char* strace = "/usr/bin/strace";

bool have_strace() { return access(strace, X_OK) == 0; }

// `path` with its folder resolved, links and all; as it is when that fails.
std::string with_real_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return path;
  char* folder = realpath(path.substr(0, slash).c_str(), nullptr);
  if (folder == nullptr) return path;
  std::string resolved = folder + path.substr(slash);
  std::free(folder);
  return resolved;
}

// strace's arguments for running `command` (a program and its arguments)
// under `faults`, tracing quietly to nowhere. A file that -P names is given
// by its real folder: strace matches the traced calls by real paths, and says
// on standard error, whatever -qq asks, when a path it was given resolves to
// another (a TMPDIR reached through a link).
std::vector<std::string> traced(std::vector<std::string> faults, const std::vector<std::string>& command) {
  for (std::size_t i = 1; i < faults.size(); ++i) {
    if (faults[i - 1] == "-P") faults[i] = with_real_folder(faults[i]);
  }
  std::vector<std::string> words = {"-qq", "-o", "/dev/null"};
  words.insert(words.end(), faults.begin(), faults.end());
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

std::vector<std::string> vilmak_test_3() { return {program_path("vilmak"), "vilmak.out", "3"}; }

// A process killed by a signal must leave no core file among the case's files.
void no_core_files() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// --- a signal between the two lines -------------------------------------------

struct SignalCase {
  const char* name;
  int number;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalTest : public testing::TestWithParam<SignalCase> {};

// The signal is sent as the tally, the file of the pair written first, gets
// its line: whatever else the run writes, the fault is aimed at that file.
// It is held until both lines are in, and then ends the run.
TEST_P(SignalTest, ActsOnlyOnceBothLinesAreIn) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const std::string directory = make_temporary_directory();
  write_files(directory, with(vilmak.correct, earlier));
  const std::string fault = std::string("write:signal=") + GetParam().name;
  const RunOutcome outcome = run_program_prepared(
      directory, strace,
      traced({"-P", directory + "/PUNCTAJ.TXT", "-e", "trace=write", "-e", "inject=" + fault}, vilmak_test_3()),
      no_core_files);
  remove_directory(directory);
  expect_outcome(outcome, ok_line, 128 + GetParam().number, with(vilmak.correct, appended));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                         SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT},
                                         SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGALRM", SIGALRM}),
                         CaseName());

// --- a result file that can grow but never shrink -----------------------------

struct AppendOnlyCase {
  const char* name;
  std::vector<std::string> append_only;  // the result files flagged before the run
  Files files;
  std::string screen;
  int status;
  Files results;
  std::vector<std::string> faults = {};  // strace's, with the case's folder for DIR; none runs it plainly
  rlim_t size_limit = RLIM_INFINITY;
};

void PrintTo(const AppendOnlyCase& c, std::ostream* out) { *out << c.name; }

std::string with_folder(std::string fault, const std::string& directory) {
  const auto at = fault.find("DIR");
  if (at != std::string::npos) fault.replace(at, 3, directory);
  return fault;
}

class AppendOnlyTest : public testing::TestWithParam<AppendOnlyCase> {};

TEST_P(AppendOnlyTest, KeepsNoLineOfAFailedRun) {
  const AppendOnlyCase& c = GetParam();
  if (!c.faults.empty() && !have_strace()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const std::string directory = make_temporary_directory();
  write_files(directory, c.files);
  std::string why_not;
  std::vector<std::string> append_only;
  for (const std::string& name : c.append_only) append_only.push_back(directory + "/" + name);
  const std::size_t flagged = set_all_append_only(append_only, why_not);
  RunOutcome outcome;
  if (flagged == append_only.size()) {
    std::vector<std::string> faults;
    for (const std::string& fault : c.faults) faults.push_back(with_folder(fault, directory));
    const rlim_t limit = c.size_limit;
    const auto lower = [limit] {
      const rlimit size{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(125);
    };
    outcome = faults.empty() ? run_program_prepared(directory, "vilmak", test_3, lower)
                             : run_program_prepared(directory, strace, traced(faults, vilmak_test_3()), lower);
  }
  clear_append_only(append_only, flagged);
  remove_directory(directory);
  if (flagged != append_only.size()) {
    GTEST_SKIP() << "a file cannot be made append-only here (root on a file system with the flag): " << why_not;
  }
  expect_outcome(outcome, c.screen, c.status, c.results);
}

// A tally longer than the score sheet, so that a file-size limit between
// their lengths stops the tally's line and lets the sheet's pass.
const std::string long_tally = [] {
  std::string tally;
  for (int i = 0; i < 20; ++i) tally += earlier_tally;
  return tally;
}();
const Files with_long_tally = with(vilmak.correct, {{"PUNCTAJ.TXT", long_tally}, {"borderou.rez", vilmak.header}});

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendOnlyTest,
    testing::Values(
        AppendOnlyCase{"tally_append_only_gets_its_line", {"PUNCTAJ.TXT"}, with(vilmak.correct, earlier), ok_line, 0,
                       with(vilmak.correct, appended)},
        // The tally cannot take its line back, so it is written after the
        // sheet's, which is taken back instead.
        AppendOnlyCase{"tally_append_only_and_the_sheet_write_fails",
                       {"PUNCTAJ.TXT"},
                       with(vilmak.correct, earlier),
                       ok_line + error_report(101),
                       101,
                       with(vilmak.correct, earlier),
                       {"-P", "DIR/borderou.rez", "-e", "trace=write", "-e", "inject=write:error=ENOSPC"}},
        AppendOnlyCase{"sheet_append_only_and_the_tally_write_fails",
                       {"borderou.rez"},
                       with(vilmak.correct, earlier),
                       ok_line + error_report(101),
                       101,
                       with(vilmak.correct, earlier),
                       {"-P", "DIR/PUNCTAJ.TXT", "-e", "trace=write", "-e", "inject=write:error=ENOSPC"}},
        // Its line is known not to fit before anything is written.
        AppendOnlyCase{"tally_append_only_at_its_size_limit",
                       {"PUNCTAJ.TXT"},
                       with_long_tally,
                       ok_line + error_report(101),
                       101,
                       with_long_tally,
                       {},
                       long_tally.size() + 3},
        // A line that fits the limit to the byte is let in.
        AppendOnlyCase{"tally_append_only_fits_its_size_limit_exactly",
                       {"PUNCTAJ.TXT"},
                       with_long_tally,
                       ok_line,
                       0,
                       with(vilmak.correct, {{"PUNCTAJ.TXT", long_tally + tally_line(3, 10)},
                                             {"borderou.rez", vilmak.header + ok_line}}),
                       {},
                       long_tally.size() + tally_line(3, 10).size()},
        // Neither could take a line back: both are refused before either is written.
        AppendOnlyCase{"both_append_only", {"PUNCTAJ.TXT", "borderou.rez"}, with(vilmak.correct, earlier),
                       ok_line + error_report(5), 5, with(vilmak.correct, earlier)}),
    CaseName());

// --- another writer, taking no lock ----------------------------------------------

// Appends `line` to the file once it has grown to `size`, within `bound`.
void append_once_grown(const std::string& path, std::size_t size, const std::string& line,
                       std::chrono::seconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND);
    if (descriptor >= 0 && lseek(descriptor, 0, SEEK_END) == static_cast<off_t>(size)) {
      const bool written = write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      close(descriptor);
      EXPECT_TRUE(written);
      return;
    }
    if (descriptor >= 0) close(descriptor);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << path << " never reached " << size << " bytes";
}

// The sheet's write waits a moment and then fails; meanwhile a line lands
// after the tally's. The tally no longer ends with this run's line, so it is
// left whole and the run says that the files disagree.
TEST(AnotherWriter, LineAfterOursIsNeverCutAway) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const std::string directory = make_temporary_directory();
  write_files(directory, with(vilmak.correct, earlier));
  const std::string other_line = tally_line(9, 0);
  std::thread other(append_once_grown, directory + "/PUNCTAJ.TXT", earlier_tally.size() + tally_line(3, 10).size(),
                    other_line, std::chrono::seconds(20));
  const std::vector<std::string> faults = {"-P", directory + "/borderou.rez", "-e", "trace=write", "-e",
                                           "inject=write:error=ENOSPC:delay_enter=1000000"};
  const RunOutcome outcome = run_program_prepared(directory, strace, traced(faults, vilmak_test_3()), {});
  other.join();
  remove_directory(directory);
  expect_outcome(outcome, ok_line + error_report(107), 107,
                 with(vilmak.correct, {{"PUNCTAJ.TXT", earlier_tally + tally_line(3, 10) + other_line},
                                       {"borderou.rez", vilmak.header}}));
}

// --- two folders whose result files are each other's -------------------------------

// Folder A's tally is folder B's sheet and the other way round. Every lock
// a run takes is held a moment, its first at the close among them, so both
// runs hold one lock when they ask for the other: taken in the order of the
// files, not of their roles, one simply waits for the other. No lock is
// picked by its place among the run's calls, which a change elsewhere moves.
TEST(CrossLinkedFolders, TwoRunsNeverWaitOnEachOther) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const std::string a = make_temporary_directory();
  const std::string b = make_temporary_directory();
  write_files(a, vilmak.correct);
  write_files(b, with(vilmak.correct, {{"PUNCTAJ.TXT", ""}, {"borderou.rez", ""}}));
  ASSERT_EQ(link((b + "/borderou.rez").c_str(), (a + "/PUNCTAJ.TXT").c_str()), 0) << std::strerror(errno);
  ASSERT_EQ(link((b + "/PUNCTAJ.TXT").c_str(), (a + "/borderou.rez").c_str()), 0) << std::strerror(errno);
  const std::vector<std::string> faults = {"-e", "trace=flock", "-e", "inject=flock:delay_exit=300000"};
  const auto run_in = [&faults](const std::string& directory, const char* test) {
    return run_program_in(directory, strace,
                          traced(faults, {program_path("vilmak"), "vilmak.out", test}));
  };
  auto in_a = std::async(std::launch::async, run_in, a, "3");
  auto in_b = std::async(std::launch::async, run_in, b, "4");
  const RunOutcome outcome_a = in_a.get();
  const RunOutcome outcome_b = in_b.get();
  // Read once both runs are over: each run's own outcome was read at its end.
  Files b_files = read_files(b);
  remove_directory(a);
  remove_directory(b);
  EXPECT_EQ(outcome_a.status, 0) << visible(outcome_a.screen);
  EXPECT_EQ(outcome_b.status, 0) << visible(outcome_b.screen);
  EXPECT_EQ(outcome_a.screen, ok_line);
  EXPECT_EQ(outcome_b.screen, verdict_line(4, "OK!", 10));
  // B's tally is A's sheet: it holds B's tally line and A's sheet line, in either order.
  const std::string b_tally = b_files["PUNCTAJ.TXT"];
  const std::string b_sheet = b_files["borderou.rez"];
  EXPECT_TRUE(b_tally == tally_line(4, 10) + ok_line || b_tally == ok_line + tally_line(4, 10)) << visible(b_tally);
  EXPECT_TRUE(b_sheet == tally_line(3, 10) + verdict_line(4, "OK!", 10) ||
              b_sheet == verdict_line(4, "OK!", 10) + tally_line(3, 10))
      << visible(b_sheet);
}

// --- no descriptor to spare ----------------------------------------------------------

// Under an open-files limit of 0, poll refuses every descriptor: the report
// still reaches the screen, a pipe here. A dynamically linked program never
// gets that far: the loader needs a descriptor before main.
const auto no_descriptors = [] {
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(125);
};

TEST(NoDescriptorToSpare, RunTimeErrorReportReachesAPipe) {
  if (!CHECKER_PROGRAMS_STATIC) GTEST_SKIP() << "the programs are linked dynamically (CHECKERS_STATIC is off or not possible)";
  const std::string directory = make_temporary_directory();
  write_files(directory, with(vilmak.correct, earlier));
  const RunOutcome outcome = run_program_prepared(directory, "vilmak", test_3, no_descriptors);
  remove_directory(directory);
  expect_outcome(outcome, error_report(4), 4, with(vilmak.correct, earlier));
}

TEST(NoDescriptorToSpare, BridgeJudgeErrorLineReachesAPipe) {
  if (!CHECKER_PROGRAMS_STATIC) GTEST_SKIP() << "the programs are linked dynamically (CHECKERS_STATIC is off or not possible)";
  const std::string directory = make_temporary_directory();
  write_files(directory, {{"in", ""}, {"ans", "17\r\n"}});
  const RunOutcome outcome = run_program_prepared(
      directory, "judge-bridge", {"kattis", "vilmak", "in", "ans", directory}, no_descriptors);
  remove_directory(directory);
  // A judge error writes nothing to standard output: with no descriptor for
  // judgeerror.txt, its line reaches standard error whole.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.screen, "");
  EXPECT_EQ(outcome.errors.rfind("judge error: ", 0), 0u) << visible(outcome.errors);
  EXPECT_EQ(outcome.errors.back(), '\n') << visible(outcome.errors);
}

// --- a start-up that cannot make the standard descriptors safe ---------------------

struct ClosedCase {
  const char* name;
  std::string program;          // run through sh, with the closed descriptors
  std::vector<std::string> arguments;
  std::string closes;           // sh's redirections
  std::string screen;
  int status;
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

std::string quoted_command(const ClosedCase& c) {
  std::string command = "exec '" + program_path(c.program) + "'";
  for (const std::string& word : c.arguments) command += " '" + word + "'";
  return command + " " + c.closes;
}

class ClosedDescriptorTest : public testing::TestWithParam<ClosedCase> {};

// /dev/null cannot be opened (as in a container with an empty /dev): the run
// ends before it opens any file, so no file takes a standard descriptor's
// place and no screen text can reach a result file.
TEST_P(ClosedDescriptorTest, EndsBeforeAnyFileIsOpened) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const ClosedCase& c = GetParam();
  const std::string directory = make_temporary_directory();
  const Files files = with(vilmak.correct, earlier);
  write_files(directory, files);
  const std::vector<std::string> faults = {"-f", "-P", "/dev/null", "-e", "trace=openat", "-e",
                                           "inject=openat:error=ENOENT"};
  const RunOutcome outcome =
      run_program_prepared(directory, strace, traced(faults, {"/bin/sh", "-c", quoted_command(c)}), {});
  remove_directory(directory);
  expect_outcome(outcome, mask_error_location(c.screen), c.status, files);
  // The step has a fixed location of its own, the same in every build.
  EXPECT_EQ(visible(outcome.screen), visible(c.screen));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedDescriptorTest,
    testing::Values(ClosedCase{"checker_all_three_closed", "vilmak", test_3, "<&- >&- 2>&-", "", 2},
                    ClosedCase{"checker_input_closed_reports_on_the_screen", "vilmak", test_3, "<&-",
                               "Runtime error 002 at 0000:000B.\r\n", 2},
                    // A judge error's line goes to standard error alone, closed here.
                    ClosedCase{"bridge_error_stream_closed",
                               "judge-bridge",
                               {"kattis", "vilmak", "Vilmak.ok", "Vilmak.ok", "."},
                               "2>&-",
                               "",
                               1}),
    CaseName());

}  // namespace
