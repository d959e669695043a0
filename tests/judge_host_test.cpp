// What a judge's host may do to a judge program, end to end: leave SIGALRM
// blocked or ignored across exec, leave every output full and unread, send a
// signal while a feedback file is written, give a third word that names
// nothing or a terminal as standard input. Each must end the run in bounded
// time, as a judge error with a reason a person can act on, and leave nothing
// stray in the feedback folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "end_to_end.h"
#include "scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Without the bound, these runs would wait for ever, or 30 s per full output:
// far past this, which leaves room for a loaded machine.
constexpr auto well_within = std::chrono::seconds(20);

enum class Stream { file, full_pipe };

// What the judge hands the program.
struct JudgeCall {
  std::vector<std::string> words;  // the program first
  int input = -1;                  // standard input; -1 is /dev/null
  Stream out = Stream::file;
  Stream err = Stream::file;
  ChildSetup before_exec = {};
};

struct JudgeRun {
  int status = -1;
  Clock::duration elapsed{};
  std::string out;  // what reached standard output (beyond a full pipe's filler)
  std::string err;
  std::vector<std::string> feedback;  // every entry of feedback/, hidden ones included
  Files feedback_files;
};

// A pipe filled to the brim, left blocking, whose reader never reads while
// the program runs; `filler` is what it held before.
struct FullPipe {
  int read_end = -1;
  int write_end = -1;
  std::size_t filler = 0;
};

FullPipe full_pipe() {
  FullPipe made;
  int ends[2];
  if (pipe(ends) != 0) return made;
  made.read_end = ends[0];
  made.write_end = ends[1];
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'f');
  for (ssize_t put = 0; (put = write(ends[1], block.data(), block.size())) > 0;) made.filler += static_cast<std::size_t>(put);
  // A remainder smaller than a block.
  while (write(ends[1], "f", 1) == 1) ++made.filler;
  fcntl(ends[1], F_SETFL, 0);
  return made;
}

// All a pipe holds, past its filler.
std::string drain(FullPipe& pipe_ends) {
  close(pipe_ends.write_end);
  std::string bytes;
  char block[65536];
  for (ssize_t got = 0; (got = read(pipe_ends.read_end, block, sizeof block)) > 0;)
    bytes.append(block, static_cast<std::size_t>(got));
  close(pipe_ends.read_end);
  return bytes.size() > pipe_ends.filler ? bytes.substr(pipe_ends.filler) : "";
}

// Runs the call in the scratch folder, which holds feedback/; the run is
// killed past 120 s.
JudgeRun run_judge(const ScratchDirectory& folder, const JudgeCall& call) {
  for (const std::string& name : entry_names(folder.path() + "/feedback"))
    unlink((folder.path() + "/feedback/" + name).c_str());
  const std::string out_path = folder.path() + "/stdout";
  const std::string err_path = folder.path() + "/stderr";
  const int out_file = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_file = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FullPipe out_pipe;
  FullPipe err_pipe;
  if (call.out == Stream::full_pipe) out_pipe = full_pipe();
  if (call.err == Stream::full_pipe) err_pipe = full_pipe();
  const auto started = Clock::now();
  const pid_t child = spawn({.path = call.words.front(),
                             .arguments = {call.words.begin() + 1, call.words.end()},
                             .input = call.input,
                             .output = call.out == Stream::full_pipe ? out_pipe.write_end : out_file,
                             .errors = call.err == Stream::full_pipe ? err_pipe.write_end : err_file,
                             .before_exec = [&] {
                               const rlimit no_core{0, 0};
                               setrlimit(RLIMIT_CORE, &no_core);
                               if (call.before_exec) call.before_exec();
                             }});
  JudgeRun run;
  run.status = wait_within(child, std::chrono::seconds(120));
  run.elapsed = Clock::now() - started;
  if (run.status < 0) ADD_FAILURE() << "the judge program ran past 120 s";
  close(out_file);
  close(err_file);
  run.out = call.out == Stream::full_pipe ? drain(out_pipe) : read_file(out_path);
  run.err = call.err == Stream::full_pipe ? drain(err_pipe) : read_file(err_path);
  run.feedback = entry_names(folder.path() + "/feedback");
  run.feedback_files = read_files(folder.path() + "/feedback");
  return run;
}

// A vilmak test whose team output is right: its judge program, the folder's
// files and the calls of both protocols.
class VilmakTest {
 public:
  VilmakTest(const std::string& answer = "17\n") {
    folder_.put({{"in", ""}, {"ans", answer}, {"team.out", "17\n"}});
    EXPECT_TRUE(make_folder(folder_.path() + "/feedback", 0755));
    // CMS's names, which judge-vilmak takes CMS's call under.
    EXPECT_EQ(symlink("ans", path("correct_output.txt").c_str()), 0);
    EXPECT_EQ(symlink("team.out", path("user_output.txt").c_str()), 0);
  }
  const ScratchDirectory& folder() const { return folder_; }
  std::string path(const std::string& name) const { return folder_.path() + "/" + name; }
  std::vector<std::string> package(const std::string& bound) const {
    return {program_path("judge-vilmak"), "--time-bound=" + bound, path("in"), path("ans"), path("feedback")};
  }
  std::vector<std::string> cms(const std::string& bound) const {
    return {program_path("judge-vilmak"), "--time-bound=" + bound, path("in"), path("correct_output.txt"),
            path("user_output.txt")};
  }
  // The team output as standard input; the run closes it.
  int team_output() const { return open(path("team.out").c_str(), O_RDONLY | O_CLOEXEC); }

 private:
  ScratchDirectory folder_;
};

void block_alarm() {
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  sigprocmask(SIG_BLOCK, &alarm_only, nullptr);
}

void ignore_alarm() { signal(SIGALRM, SIG_IGN); }

const std::string bound_of_2 = "the check of vilmak did not end within the time bound of 2 s: ";
const std::string still_reading = bound_of_2 + "the team output was still being read";
const std::string still_reporting = bound_of_2 + "its report was still being written";

// --- the time bound ------------------------------------------------------------

// A daemon that blocks or ignores SIGALRM before it forks hands that on
// through exec: the bound must still end a team output that never ends.
TEST(TimeBound, HoldsWhateverTheCallerLeftOfTheAlarmSignal) {
  const struct {
    const char* name;
    void (*setup)();
  } callers[] = {{"blocked", block_alarm}, {"ignored", ignore_alarm}};
  VilmakTest test;
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.name);
    const int endless = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(endless, 0);
    const JudgeRun run =
        run_judge(test.folder(), {.words = test.package("2"), .input = endless, .before_exec = caller.setup});
    close(endless);
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.elapsed, well_within);
    EXPECT_EQ(run.feedback_files, (Files{{"judgeerror.txt", still_reading + "\n"}}));
    EXPECT_EQ(run.err, "judge error: " + still_reading + "\n");
  }
}

// The bound covers the report too: an output that is full and never read
// ends the run at the bound, as a judge error, and not a write's wait later.
TEST(TimeBound, CoversTheReportsWrites) {
  {
    SCOPED_TRACE("CMS, standard output full");
    VilmakTest test;
    const JudgeRun run = run_judge(test.folder(), {.words = test.cms("2"), .out = Stream::full_pipe});
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.elapsed, well_within);
    EXPECT_EQ(run.out, "");
    // The message went first; the score was then held back until the bound.
    EXPECT_EQ(run.err, "OK!\njudge error: " + still_reporting + "\n");
  }
  {
    SCOPED_TRACE("CMS, both outputs full, SIGALRM blocked by the caller");
    VilmakTest test;
    const JudgeRun run = run_judge(test.folder(), {.words = test.cms("2"),
                                                   .out = Stream::full_pipe,
                                                   .err = Stream::full_pipe,
                                                   .before_exec = block_alarm});
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.elapsed, well_within);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  {
    // The judge error's own reason stands: the bound adds none of its own.
    SCOPED_TRACE("package, a judge error with standard error full");
    VilmakTest test("");
    const JudgeRun run = run_judge(
        test.folder(), {.words = test.package("2"), .input = test.team_output(), .err = Stream::full_pipe});
    EXPECT_EQ(run.status, 1);
    EXPECT_LT(run.elapsed, well_within);
    EXPECT_EQ(run.feedback_files,
              (Files{{"judgeerror.txt", "judge_answer " + test.path("ans") +
                                            " ends too soon: number 1, which the check of vilmak reads from it, is "
                                            "missing (only blank bytes, the end mark 0x1A or nothing is left)\n"}}));
  }
}

// A refused call whose reason a full standard error holds back ends at the
// bound with the refusal's status, 3, and not 1: a testlib judge would read 1
// as a wrong answer, and a shifted call as one more verdict.
TEST(TimeBound, RefusalKeepsItsStatusAtTheBound) {
  VilmakTest test;
  const struct {
    const char* name;
    std::vector<std::string> words;
  } calls[] = {
      {"testlib's order", {program_path("judge-vilmak"), "--time-bound=2", test.path("in"), test.path("team.out"),
                           test.path("ans")}},
      {"two words", {program_path("judge-vilmak"), "--time-bound=2", test.path("in"), test.path("team.out")}},
      {"an unknown checker", {program_path("judge-bridge"), "--time-bound=2", "cms", "nope", test.path("in"),
                              test.path("ans"), test.path("team.out")}},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    const JudgeRun run = run_judge(test.folder(), {.words = call.words, .err = Stream::full_pipe});
    EXPECT_EQ(run.status, 3);
    EXPECT_LT(run.elapsed, well_within);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.feedback, std::vector<std::string>{});
    EXPECT_EQ(read_file(test.path("ans")), "17\n");
  }
}

// --- the feedback folder ---------------------------------------------------------

constexpr const char* strace = "/usr/bin/strace";

// The signal comes as the verdict's file is written (vilmak's only write): it
// is held until the file is in place, then ends the run, and no temporary
// file is left for the judge to show.
TEST(FeedbackFolder, SignalDuringAFeedbackWriteLeavesNoStrayFile) {
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const struct {
    const char* name;
    int number;
  } signals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  VilmakTest test;
  for (const auto& sent : signals) {
    SCOPED_TRACE(sent.name);
    std::vector<std::string> words = {strace, "-qq", "-o", "/dev/null", "-e", "trace=write",
                                      "-e", std::string("inject=write:signal=") + sent.name};
    for (const std::string& word : test.package("10")) words.push_back(word);
    const JudgeRun run = run_judge(test.folder(), {.words = words, .input = test.team_output()});
    EXPECT_EQ(run.status, 128 + sent.number);
    EXPECT_EQ(run.feedback, std::vector<std::string>{"judgemessage.txt"});
    EXPECT_EQ(run.feedback_files, (Files{{"judgemessage.txt", "OK! 10 puncte\n"}}));
  }
}

// --- reasons a person can act on -------------------------------------------------

// A third word that names nothing is neither protocol's: the reason says so,
// rather than calling it a missing CMS file, and the call is refused (exit 3)
// so that a testlib judge that calls INPUT OUTPUT ANSWER with a missing
// answer does not read a wrong answer.
TEST(Reasons, ThirdWordThatNamesNothing) {
  VilmakTest test;
  const JudgeRun run = run_judge(test.folder(), {.words = {program_path("judge-vilmak"), test.path("in"),
                                                           test.path("ans"), test.path("fbdir")},
                                                 .input = test.team_output()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "judge error: " + test.path("fbdir") +
                         " names neither a feedback folder nor a user_output file: No such file or directory\n");
  EXPECT_EQ(run.feedback, std::vector<std::string>{});
}

// A person who runs a judge program at a terminal learns at once where the
// team output goes, instead of waiting for the bound with the terminal read.
TEST(Reasons, StandardInputThatIsATerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    if (master >= 0) close(master);
    GTEST_SKIP() << "no pseudo-terminal can be made here";
  }
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  VilmakTest test;
  const std::string reason =
      "standard input is a terminal: the team output goes on standard input (... feedback_dir < team_output)";
  const JudgeRun run = run_judge(test.folder(), {.words = test.package("30"), .input = terminal});
  close(terminal);
  close(master);
  EXPECT_EQ(run.status, 1);
  EXPECT_LT(run.elapsed, well_within);
  EXPECT_EQ(run.err, "judge error: " + reason + "\n");
  EXPECT_EQ(run.feedback_files, (Files{{"judgeerror.txt", reason + "\n"}}));
}

}  // namespace
