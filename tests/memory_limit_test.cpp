#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "end_to_end.h"

// Each program under small address-space limits (ulimit -v), as a harness that
// limits its checkers would run it. Once the program's own code runs, the only
// outcomes allowed are its normal verdict and run-time error 203 with the
// result files as the start-up left them: never a signal, never a word on
// standard error. Below some limit the program cannot be loaded at all: the
// kernel kills it during exec, or the C runtime gives up before the program
// starts (a missing mapping, its TLS block, its search paths). Those limits
// are skipped; to tell them apart from a crash, the child is traced up to the
// call with which every program's start-up ignores SIGPIPE, its first step
// (nothing before it needs memory).

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// What the tracing child exits with when it does not pass the program's own
// status on. None of them is a code the programs use.
constexpr int not_started = 250;
constexpr int not_traceable = 251;
constexpr int timed_out = 252;
constexpr unsigned trace_seconds = 20;

pid_t traced_program = 0;

void end_traced_program(int) {
  kill(traced_program, SIGKILL);
  _exit(timed_out);
}

// True when the stopped program is entering the call that ignores SIGPIPE.
bool entering_sigpipe_setup(pid_t program) {
  __ptrace_syscall_info info{};
  if (ptrace(PTRACE_GET_SYSCALL_INFO, program, sizeof info, &info) <= 0) {
    kill(program, SIGKILL);  // a kernel that cannot say which call it is
    _exit(not_traceable);
  }
  return info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_rt_sigaction && info.entry.args[0] == SIGPIPE;
}

// Ends the tracing child with the program's own outcome once it has started.
[[noreturn]] void pass_on_outcome(pid_t program) {
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  _exit(128 + WTERMSIG(status));
}

// Runs in the harness's child. It forks: the new process sets the limit and
// returns to be the program; this one traces it until its own code starts,
// then lets it go and ends with its outcome.
ChildSetup limited_to(rlim_t bytes) {
  return [bytes] {
    const pid_t program = fork();
    if (program < 0) _exit(not_traceable);
    if (program == 0) {
      if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(not_traceable);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(not_traceable);
      return;  // the harness execs the program
    }
    traced_program = program;
    signal(SIGALRM, end_traced_program);
    alarm(trace_seconds);
    int status = 0;
    // The first stop is the exec's; a failed exec exits, a killed one dies.
    if (waitpid(program, &status, 0) < 0) _exit(not_started);
    if (WIFEXITED(status) && WEXITSTATUS(status) == not_traceable) _exit(not_traceable);
    if (!WIFSTOPPED(status)) _exit(not_started);
    if (WSTOPSIG(status) != SIGTRAP) {
      kill(program, SIGKILL);
      _exit(not_started);
    }
    ptrace(PTRACE_SETOPTIONS, program, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    for (;;) {
      if (ptrace(PTRACE_SYSCALL, program, nullptr, nullptr) != 0) _exit(not_started);
      if (waitpid(program, &status, 0) < 0 || !WIFSTOPPED(status)) _exit(not_started);
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        if (!entering_sigpipe_setup(program)) continue;
        ptrace(PTRACE_DETACH, program, nullptr, nullptr);
        pass_on_outcome(program);
      }
      // A signal before the program's own code: the C runtime could not start it.
      kill(program, SIGKILL);
      _exit(not_started);
    }
  };
}

struct LimitCase {
  std::string name;
  Files files;
};

std::string upper_case(std::string name) {
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

std::vector<LimitCase> cases_for(const CheckerProgram& program) {
  const Files earlier_results = {{"borderou.rez", program.header + "Test 1 OK! 10 puncte\r\n"},
                                 {"PUNCTAJ.TXT", "10 1\r\n"}};
  // Found only by listing the directory, which needs memory.
  const Files other_capitals = with(without(program.correct, program.reference),
                                    {{upper_case(program.reference), program.correct.at(program.reference)}});
  return {{"first_run", program.correct},
          {"result_files_kept", with(program.correct, earlier_results)},
          {"output_missing", without(program.correct, program.output)},
          {"reference_in_other_capitals", with(other_capitals, earlier_results)}};
}

// After run-time error 203 every file is as it was, except that a result file
// the run had to create may hold what the start-up writes into a new one.
void expect_start_up_files(const CheckerProgram& program, const Files& before, const Files& after) {
  Files allowed = before;
  for (const auto& [name, bytes] : after) {
    if (before.count(name) != 0) continue;
    if (name == "borderou.rez") EXPECT_EQ(visible(bytes), visible(program.header));
    else if (name == "PUNCTAJ.TXT") EXPECT_EQ(bytes, "");
    else ADD_FAILURE() << "unexpected file " << name;
    allowed[name] = bytes;
  }
  EXPECT_EQ(after, allowed);
}

struct Tally {
  int not_started = 0;
  int verdicts = 0;
  int out_of_memory = 0;
};

// Runs the case under `limit` bytes; false when tracing is not possible here.
bool run_limited(const CheckerProgram& program, const LimitCase& c, const RunOutcome& normal, rlim_t limit,
                 Tally& tally) {
  const std::string directory = make_temporary_directory();
  write_files(directory, c.files);
  const RunOutcome outcome = run_program_prepared(directory, program.name, {"output", "3"}, limited_to(limit));
  remove_directory(directory);
  if (outcome.status == not_traceable) return false;
  SCOPED_TRACE(c.name + " under a limit of " + std::to_string(limit / 1024) + " KiB");
  EXPECT_NE(outcome.status, timed_out);
  if (outcome.status == not_started) {
    ++tally.not_started;
    return true;
  }
  EXPECT_EQ(outcome.errors, "");
  if (outcome.status == 203) {
    ++tally.out_of_memory;
    EXPECT_EQ(visible(mask_error_location(outcome.screen)), visible(error_report(203)));
    expect_start_up_files(program, c.files, outcome.files);
    return true;
  }
  ++tally.verdicts;
  EXPECT_EQ(visible(outcome.screen), visible(normal.screen));
  EXPECT_EQ(outcome.status, normal.status);
  EXPECT_EQ(outcome.files, normal.files);
  return true;
}

class MemoryLimitTest : public testing::TestWithParam<std::string> {};

TEST_P(MemoryLimitTest, VerdictOrError203AtEveryLimitThatLoads) {
  if (sanitized) GTEST_SKIP() << "a sanitizer reserves more address space than any limit here";
  const CheckerProgram& program = checker_program(GetParam());
  constexpr rlim_t kib = 1024;
  for (const LimitCase& c : cases_for(program)) {
    const RunOutcome normal = run_program(program.name, c.files);
    ASSERT_EQ(normal.errors, "");
    Tally tally;
    // Coarse steps find where the program first starts; page steps then cover
    // the limits just above, where the start-up's own needs run out.
    rlim_t first_start = 0;
    for (rlim_t limit = 256 * kib; limit <= 64 * 1024 * kib && first_start == 0; limit += 256 * kib) {
      const int started_before = tally.verdicts + tally.out_of_memory;
      if (!run_limited(program, c, normal, limit, tally)) GTEST_SKIP() << "tracing a child is not possible here";
      if (tally.verdicts + tally.out_of_memory > started_before) first_start = limit;
    }
    ASSERT_NE(first_start, 0u) << c.name << ": the program never started";
    for (rlim_t limit = first_start - 256 * kib; limit < first_start + 512 * kib; limit += 4 * kib) {
      run_limited(program, c, normal, limit, tally);
    }
    EXPECT_GT(tally.verdicts, 0) << c.name;
    RecordProperty(c.name, std::to_string(tally.not_started) + " not started, " + std::to_string(tally.out_of_memory) +
                               " error 203, " + std::to_string(tally.verdicts) + " verdicts");
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, MemoryLimitTest, testing::Values("tavik", "zarpa", "olmo", "vilmak"),
                         [](const testing::TestParamInfo<std::string>& program) { return program.param; });


// The judge programs under the same limits, on each path a grading takes (a
// verdict, the rerun after error 106, a judge error after both runs) in both
// protocols: once a program runs, its outcome is the one it gives without a
// limit, or a judge error (exit 1 and its reason), never a signal.
struct JudgePath {
  std::string name;
  std::string answer;
  std::string team;
  bool package;
};

void PrintTo(const JudgePath& c, std::ostream* out) { *out << c.name; }

class JudgeMemoryLimitTest : public testing::TestWithParam<JudgePath> {};

RunOutcome run_judge_limited(const JudgePath& c, const ChildSetup& limit) {
  const std::string directory = make_temporary_directory();
  write_files(directory, {{"in", "1\n"}, {"ans", c.answer}, {"team", c.team}});
  mkdir((directory + "/fb").c_str(), 0755);
  const int team = open((directory + "/team").c_str(), O_RDONLY | O_CLOEXEC);
  RunOutcome outcome =
      run_program_prepared(directory, "judge-vilmak", {"in", "ans", c.package ? "fb" : "team"}, limit, team);
  close(team);
  outcome.files = read_files(directory + "/fb");
  remove_directory(directory);
  return outcome;
}

bool is_judge_error(const RunOutcome& outcome, bool package) {
  if (outcome.status != 1 || !outcome.screen.empty()) return false;
  const std::string reason = package && outcome.files.count("judgeerror.txt") != 0 ? outcome.files.at("judgeerror.txt")
                                                                                    : outcome.errors;
  return !reason.empty() && reason.find('\n') == reason.size() - 1;
}

TEST_P(JudgeMemoryLimitTest, OutcomeOrJudgeErrorAtEveryLimitThatLoads) {
  if (sanitized) GTEST_SKIP() << "a sanitizer reserves more address space than any limit here";
  const JudgePath& c = GetParam();
  const RunOutcome normal = run_judge_limited(c, {});
  constexpr rlim_t kib = 1024;
  int own_outcomes = 0;
  rlim_t first_start = 0;
  const auto run_at = [&](rlim_t limit) {
    const RunOutcome outcome = run_judge_limited(c, limited_to(limit));
    if (outcome.status == not_traceable) return false;
    SCOPED_TRACE(c.name + " under a limit of " + std::to_string(limit / 1024) + " KiB");
    EXPECT_NE(outcome.status, timed_out);
    if (outcome.status == not_started) return true;
    if (first_start == 0) first_start = limit;
    const bool own = outcome.status == normal.status && outcome.screen == normal.screen &&
                     outcome.errors == normal.errors && outcome.files == normal.files;
    if (own) ++own_outcomes;
    EXPECT_TRUE(own || is_judge_error(outcome, c.package))
        << "status " << outcome.status << ", " << visible(outcome.screen) << visible(outcome.errors);
    return true;
  };
  for (rlim_t limit = 1024 * kib; limit <= 64 * 1024 * kib && first_start == 0; limit += 256 * kib) {
    if (!run_at(limit)) GTEST_SKIP() << "tracing a child is not possible here";
  }
  ASSERT_NE(first_start, 0u) << "the program never started";
  for (rlim_t limit = first_start - 256 * kib; limit < first_start + 512 * kib; limit += 4 * kib) run_at(limit);
  EXPECT_GT(own_outcomes, 0) << "no limit gave the program's own outcome";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, JudgeMemoryLimitTest,
    testing::Values(JudgePath{"package_verdict", "17\n", "18\n", true}, JudgePath{"cms_verdict", "17\n", "18\n", false},
                    JudgePath{"package_rerun", "17\n", "17x\n", true}, JudgePath{"cms_rerun", "17\n", "17x\n", false},
                    JudgePath{"package_judge_error", "x\n", "17x\n", true},
                    JudgePath{"cms_judge_error", "x\n", "17x\n", false}),
    [](const testing::TestParamInfo<JudgePath>& path) { return path.param.name; });

}  // namespace
