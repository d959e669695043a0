// The judge programs at every boundary a judge reads: the smallest and the
// largest partial score and the ones just past them; a score, a message or a
// feedback file that cannot be written, or that fits to the byte; and the
// README's limits (8 open files, no process started, the time bound) on every
// path a grading can take, the rerun after error 106 and the judge errors
// included, in both protocols.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "scratch_directory.h"

namespace {

enum class Protocol { package, cms };

// The three words of the judge's files: problem packages' with the feedback
// folder; CMS's under the names CMS gives them, which judge-<name> requires.
std::vector<std::string> judge_file_words(Protocol protocol) {
  if (protocol == Protocol::package) return {"in", "ans", "fb"};
  return {"in", "correct_output.txt", "user_output.txt"};
}

// A folder with the judge's files (`in`, `ans`), the team output `team` and
// an empty feedback folder `fb`, the answer and the team output also under
// CMS's names (links); the judge program runs in it, with relative paths, so
// that its reasons are the same wherever the folder lies.
class JudgeFolder {
 public:
  JudgeFolder(const std::string& answer, const std::string& team) {
    scratch_.put({{"in", "1\n"}, {"ans", answer}, {"team", team}});
    EXPECT_TRUE(make_folder(path("fb"), 0755));
    EXPECT_EQ(symlink("ans", path("correct_output.txt").c_str()), 0);
    EXPECT_EQ(symlink("team", path("user_output.txt").c_str()), 0);
  }
  std::string path(const std::string& name) const { return scratch_.path() + "/" + name; }
  const std::string& root() const { return scratch_.path(); }

  // Runs `program` in `protocol`'s form with `flags`; the team output is
  // standard input (problem packages) or the file `team` (CMS), unless
  // `input` gives the descriptor of standard input.
  RunOutcome run(const std::string& program, Protocol protocol, const std::vector<std::string>& flags = {},
                 const ChildSetup& prepare = {}, int input = -1, const std::vector<std::string>& options = {}) const {
    std::vector<std::string> words = options;
    if (program == "judge-bridge") {
      words.push_back(protocol == Protocol::package ? "kattis" : "cms");
      words.push_back("vilmak");
    }
    const std::vector<std::string> files = judge_file_words(protocol);
    words.insert(words.end(), files.begin(), files.end());
    words.insert(words.end(), flags.begin(), flags.end());
    const int team = input >= 0 || protocol == Protocol::cms ? -1 : open(path("team").c_str(), O_RDONLY | O_CLOEXEC);
    RunOutcome outcome = run_program_prepared(root(), program, words, prepare, input >= 0 ? input : team);
    if (team >= 0) close(team);
    outcome.files = read_files(path("fb"));
    for (const auto& [name, bytes] : outcome.files) unlink(path("fb/" + name).c_str());
    return outcome;
  }

 private:
  ScratchDirectory scratch_;
};

// --- the partial score --------------------------------------------------------

struct PartialCase {
  const char* name;
  int letters;  // upper-case X in the team output, one point off each
  int points;
};

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }

class PartialScoreTest : public testing::TestWithParam<PartialCase> {};

// olmo, the one check with partial scores, on a line of x: each X costs a point.
TEST_P(PartialScoreTest, AcceptedScoredAndShownAsTheCheckGradesIt) {
  const PartialCase& c = GetParam();
  const std::string answer = std::string(12, 'x') + "\n";
  const std::string team = std::string(static_cast<std::size_t>(c.letters), 'X') +
                           std::string(12 - static_cast<std::size_t>(c.letters), 'x') + "\n";
  JudgeFolder folder(answer, team);
  const std::string message = c.letters == 0 ? "OK!" : "Caracter X sau O";
  const std::string line = message + " " + std::to_string(c.points) + " puncte\n";
  for (const std::string program : {"judge-olmo", "judge-bridge"}) {
    SCOPED_TRACE(program);
    // judge-bridge is told the checker; judge-olmo is it.
    const std::string name = program == "judge-bridge" ? "olmo" : "";
    const auto run = [&](Protocol protocol, const std::vector<std::string>& flags) {
      std::vector<std::string> words;
      if (!name.empty()) words = {protocol == Protocol::package ? "kattis" : "cms", name};
      const std::vector<std::string> files = judge_file_words(protocol);
      words.insert(words.end(), files.begin(), files.end());
      words.insert(words.end(), flags.begin(), flags.end());
      const int team_output = open(folder.path("team").c_str(), O_RDONLY | O_CLOEXEC);
      RunOutcome outcome = run_program_prepared(folder.root(), program, words, {}, team_output);
      close(team_output);
      outcome.files = read_files(folder.path("fb"));
      for (const auto& [file, bytes] : outcome.files) unlink(folder.path("fb/" + file).c_str());
      return outcome;
    };
    const RunOutcome scored = run(Protocol::package, {"partial"});
    EXPECT_EQ(scored.status, c.points >= 1 ? 42 : 43);
    Files scored_files = {{"judgemessage.txt", line}};
    if (c.points >= 1) scored_files["score.txt"] = std::to_string(c.points) + "\n";
    EXPECT_EQ(scored.files, scored_files);
    EXPECT_EQ(scored.screen + scored.errors, "");

    const RunOutcome pass_fail = run(Protocol::package, {});
    EXPECT_EQ(pass_fail.status, c.points == 10 ? 42 : 43);
    EXPECT_EQ(pass_fail.files, (Files{{"judgemessage.txt", line}}));

    const RunOutcome cms = run(Protocol::cms, {});
    EXPECT_EQ(cms.status, 0);
    EXPECT_EQ(cms.screen, c.points == 10 ? "1.0\n" : "0." + std::to_string(c.points) + "\n");
    EXPECT_EQ(cms.errors, message + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, PartialScoreTest,
                         testing::Values(PartialCase{"full_mark", 0, 10}, PartialCase{"largest_partial", 1, 9},
                                         PartialCase{"smallest_partial", 9, 1}, PartialCase{"just_below", 10, 0},
                                         PartialCase{"further_below", 11, 0}),
                         CaseName());

// --- what a judge reads, when it cannot be written ------------------------------

void standard_descriptor_on(int descriptor, const char* path) {
  const int device = open(path, O_WRONLY);
  if (device < 0 || dup2(device, descriptor) < 0) _exit(125);
  close(device);
}

TEST(UnwritableGrade, CmsScoreOrMessageLostIsAJudgeError) {
  JudgeFolder folder("17\n", "17\n");
  for (const std::string program : {"judge-vilmak", "judge-bridge"}) {
    SCOPED_TRACE(program);
    // The message goes first: after it the score is lost, and the run is a judge error all the same.
    const RunOutcome full = folder.run(program, Protocol::cms, {}, [] { standard_descriptor_on(1, "/dev/full"); });
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.errors, "OK!\njudge error: the score cannot be written to standard output\n");
    const RunOutcome gone = folder.run(program, Protocol::cms, {}, standard_output_reader_gone);
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.errors, "OK!\njudge error: the score cannot be written to standard output\n");
    // The message CMS shows goes to standard error; without it the grade is
    // not whole, and standard output stays empty. A standard error closed at
    // the start is one that cannot take it, not the /dev/null put there.
    const std::vector<std::pair<std::string, ChildSetup>> lost = {
        {"full", [] { standard_descriptor_on(2, "/dev/full"); }},
        {"closed", [] { close(STDERR_FILENO); }},
        {"read only", [] {
           const int device = open("/dev/null", O_RDONLY);
           if (device < 0 || dup2(device, STDERR_FILENO) < 0) _exit(125);
         }},
    };
    for (const auto& [name, setup] : lost) {
      SCOPED_TRACE(name);
      const RunOutcome no_message = folder.run(program, Protocol::cms, {}, setup);
      EXPECT_EQ(no_message.status, 1);
      EXPECT_EQ(no_message.screen, "");
    }
  }
}

// The problem-package protocol writes nothing on standard output: a full one
// changes nothing.
TEST(UnwritableGrade, PackageIgnoresAFullStandardOutput) {
  JudgeFolder folder("17\n", "17\n");
  const RunOutcome outcome = folder.run("judge-vilmak", Protocol::package, {}, [] {
    standard_descriptor_on(1, "/dev/full");
    standard_descriptor_on(2, "/dev/full");
  });
  EXPECT_EQ(outcome.status, 42);
  EXPECT_EQ(outcome.files, (Files{{"judgemessage.txt", "OK! 10 puncte\n"}}));
}

void limit_file_size(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
}

// A file-size limit exactly the verdict line's length lets it in; a byte
// less leaves no file at all, and the reason on standard error.
TEST(UnwritableGrade, FeedbackFileFitsToTheByte) {
  JudgeFolder folder("17\n", "18\n");
  const std::string line = "Valoare gresita pentru numar de dreptunghiuri 0 puncte\n";
  const RunOutcome fits = folder.run("judge-vilmak", Protocol::package, {}, [&] { limit_file_size(line.size()); });
  EXPECT_EQ(fits.status, 43);
  EXPECT_EQ(fits.files, (Files{{"judgemessage.txt", line}}));
  const RunOutcome short_by_one =
      folder.run("judge-vilmak", Protocol::package, {}, [&] { limit_file_size(line.size() - 1); });
  EXPECT_EQ(short_by_one.status, 1);
  EXPECT_EQ(short_by_one.files, Files{});
  EXPECT_EQ(short_by_one.errors,
            "judge error: the feedback files cannot be written in the feedback folder fb\n");
  EXPECT_EQ(entry_names(folder.path("fb")), std::vector<std::string>{});
}

// A feedback folder that fills (no space left at the n-th write, injected by
// strace): the run is a judge error whose reason reaches judgeerror.txt, and
// no temporary file is left behind. A verdict line put before the folder
// filled stays, beside the judge error that the exit status reports.
TEST(UnwritableGrade, FeedbackFolderThatFills) {
  constexpr const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  const std::string reason = "the feedback files cannot be written in the feedback folder fb\n";
  const struct {
    const char* name;
    const char* failing_write;
    Files feedback;
  } cases[] = {{"no room for the verdict line", "1", {{"judgeerror.txt", reason}}},
               {"no room for the score", "2",
                {{"judgemessage.txt", "Caracter X sau O 8 puncte\n"}, {"judgeerror.txt", reason}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JudgeFolder folder("ab xo\n", "ab XO\n");
    const int team = open(folder.path("team").c_str(), O_RDONLY | O_CLOEXEC);
    const RunOutcome outcome = run_program_prepared(
        folder.root(), strace,
        {"-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
         std::string("inject=write:error=ENOSPC:when=") + c.failing_write, program_path("judge-olmo"), "in", "ans",
         "fb", "partial"},
        {}, team);
    close(team);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.screen, "");
    EXPECT_EQ(outcome.errors, "judge error: " + reason);
    EXPECT_EQ(read_files(folder.path("fb")), c.feedback);
    EXPECT_EQ(entry_names(folder.path("fb")).size(), c.feedback.size());
  }
}

// --- the README's limits on every path -------------------------------------------

// One way a grading can go, with what each protocol reports.
struct PathCase {
  const char* name;
  std::string answer;
  std::string team;
  bool held = false;  // the team output comes through a pipe whose writer keeps it open
  int package_status;
  Files package_files;
  int cms_status;
  std::string cms_out;
  std::string cms_err;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

const std::string wrong_by_bytes = "Runtime error 106 (invalid number) on this output: wrong answer";
const std::string report_106 = "Runtime error 106 at XXXX:XXXX. (invalid number)";
const std::string timed_out =
    "the check of vilmak did not end within the time bound of 1 s: the team output was still being read";

const PathCase paths[] = {
    {"accepted", "17\n", "17\n", false, 42, {{"judgemessage.txt", "OK! 10 puncte\n"}}, 0, "1.0\n", "OK!\n"},
    {"rejected", "17\n", "18\n", false, 43,
     {{"judgemessage.txt", "Valoare gresita pentru numar de dreptunghiuri 0 puncte\n"}}, 0, "0.0\n",
     "Valoare gresita pentru numar de dreptunghiuri\n"},
    {"rerun_wrong_answer", "17\n", "17x\n", false, 43, {{"judgemessage.txt", wrong_by_bytes + "\n"}}, 0, "0.0\n",
     wrong_by_bytes + "\n"},
    {"rerun_judge_error", "x\n", "17x\n", false, 1,
     {{"judgeerror.txt", "the check of vilmak failed on the team output (standard input) (" + report_106 +
                             ") and again with judge_answer ans in its place (" + report_106 + ")\n"}},
     1, "",
     "judge error: the check of vilmak failed on user_output user_output.txt (" + report_106 +
         ") and again with correct_output correct_output.txt in its place (" + report_106 + ")\n"},
    // Only a pipe can hold a grading up: the rest of the output is not waited for.
    {"held_pipe_verdict", "17\n", "18\n", true, 43,
     {{"judgemessage.txt", "Valoare gresita pentru numar de dreptunghiuri 0 puncte\n"}}, 0, "", ""},
    {"held_pipe_rerun", "17\n", "17x\n", true, 43, {{"judgemessage.txt", wrong_by_bytes + "\n"}}, 0, "", ""},
    {"held_pipe_time_bound", "17\n", "", true, 1, {{"judgeerror.txt", timed_out + "\n"}}, 0, "", ""},
    {"held_pipe_unended_token_time_bound", "17\n", "17x", true, 1, {{"judgeerror.txt", timed_out + "\n"}}, 0, "", ""},
};

struct Limit {
  const char* name;
  ChildSetup setup;
};

void open_files_limit(rlim_t files) {
  const rlimit limit{files, files};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
}

class LimitPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(LimitPathTest, WithinTheReadmeLimits) {
  const PathCase& c = GetParam();
  const Limit limits[] = {{"no limit", {}}, {"8 open files", [] { open_files_limit(8); }}};
  JudgeFolder folder(c.answer, c.team);
  for (const Limit& limit : limits) {
    for (const std::string program : {"judge-vilmak", "judge-bridge"}) {
      SCOPED_TRACE(std::string(limit.name) + ", " + program);
      int feed[2] = {-1, -1};
      if (c.held) {
        ASSERT_EQ(pipe(feed), 0);
        ASSERT_EQ(write(feed[1], c.team.data(), c.team.size()), static_cast<ssize_t>(c.team.size()));
      }
      const auto started = std::chrono::steady_clock::now();
      const RunOutcome package =
          folder.run(program, Protocol::package, {}, limit.setup, feed[0], {"--time-bound=1"});
      const auto took = std::chrono::steady_clock::now() - started;
      if (c.held) {
        close(feed[0]);
        close(feed[1]);
      }
      EXPECT_EQ(package.status, c.package_status);
      Files masked;
      for (const auto& [name, bytes] : package.files) masked[name] = mask_locations(bytes);
      EXPECT_EQ(masked, c.package_files);
      EXPECT_EQ(package.screen, "");
      // A judge error's reason is on standard error too.
      const auto reason = masked.find("judgeerror.txt");
      EXPECT_EQ(mask_locations(package.errors), reason == masked.end() ? "" : "judge error: " + reason->second);
      EXPECT_LT(took, std::chrono::seconds(20)) << "the time bound of 1 s did not hold";
      if (c.held) continue;  // CMS reads a file it is given, never a pipe
      const RunOutcome cms = folder.run(program, Protocol::cms, {}, limit.setup);
      EXPECT_EQ(cms.status, c.cms_status);
      EXPECT_EQ(cms.screen, c.cms_out);
      EXPECT_EQ(mask_locations(cms.errors), c.cms_err);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LimitPathTest, testing::ValuesIn(paths), CaseName());

// A file of a terabyte of holes reads as blank bytes for minutes: the time
// bound ends the run wherever it stands, on a team output read as a file
// (CMS's user_output, or standard input), and on the rerun after 106, which
// reads the answer in the output's place.
struct BoundCase {
  const char* name;
  std::string checker;
  Protocol protocol;
  Files files;       // in, ans, team
  std::string huge;  // the file that gets a terabyte of holes after its bytes
  std::string reason;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class TimeBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(TimeBoundTest, EndsTheRunOnEveryPath) {
  const BoundCase& c = GetParam();
  ScratchDirectory folder;
  // In a folder of their own: a run's outcome reads back the files where it runs.
  ASSERT_TRUE(make_folder(folder.path() + "/files", 0755));
  write_files(folder.path() + "/files", c.files);
  // CMS's names, which judge-<name> takes CMS's call under.
  ASSERT_EQ(symlink("ans", (folder.path() + "/files/correct_output.txt").c_str()), 0);
  ASSERT_EQ(symlink("team", (folder.path() + "/files/user_output.txt").c_str()), 0);
  ASSERT_TRUE(make_folder(folder.path() + "/fb", 0755));
  if (truncate((folder.path() + "/files/" + c.huge).c_str(), off_t{1} << 40) != 0) {
    GTEST_SKIP() << "this file system cannot hold a sparse file of a terabyte";
  }
  const bool package = c.protocol == Protocol::package;
  const Limit limits[] = {{"no limit", {}}, {"8 open files", [] { open_files_limit(8); }}};
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.name);
    const int team = open((folder.path() + "/files/team").c_str(), O_RDONLY | O_CLOEXEC);
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome =
        run_program_prepared(folder.path(), "judge-" + c.checker,
                             package ? std::vector<std::string>{"--time-bound=1", "files/in", "files/ans", "fb"}
                                     : std::vector<std::string>{"--time-bound=1", "files/in", "files/correct_output.txt",
                                                                "files/user_output.txt"},
                             limit.setup, team);
    const auto took = std::chrono::steady_clock::now() - started;
    close(team);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.screen, "");
    const Files feedback = read_files(folder.path() + "/fb");
    for (const auto& [name, bytes] : feedback) unlink((folder.path() + "/fb/" + name).c_str());
    const std::string reason = package ? (feedback.count("judgeerror.txt") != 0 ? feedback.at("judgeerror.txt") : "")
                                       : outcome.errors;
    EXPECT_EQ(reason.rfind((package ? "" : "judge error: ") + c.reason, 0), 0u) << reason;
    EXPECT_EQ(reason.find('\n'), reason.size() - 1) << reason;
    EXPECT_EQ(feedback.size(), package ? 1u : 0u);
    EXPECT_LT(took, std::chrono::seconds(20)) << "the time bound of 1 s did not hold";
  }
}

const std::string vilmak_bound =
    "the check of vilmak did not end within the time bound of 1 s: the team output was still being read\n";
// On the rerun the answer is what is being read.
const std::string zarpa_bound = "the check of zarpa did not end within the time bound of 1 s";
const Files zarpa_rerun = {{"in", "3 2\n"}, {"ans", "1 2 3\n4 5 6\n"}, {"team", "1 2 3x\n4 5 6\n"}};

INSTANTIATE_TEST_SUITE_P(
    Paths, TimeBoundTest,
    testing::Values(BoundCase{"cms_user_output", "vilmak", Protocol::cms,
                              {{"in", "1\n"}, {"ans", "17\n"}, {"team", ""}}, "team", vilmak_bound},
                    BoundCase{"package_standard_input", "vilmak", Protocol::package,
                              {{"in", "1\n"}, {"ans", "17\n"}, {"team", ""}}, "team", vilmak_bound},
                    BoundCase{"cms_rerun", "zarpa", Protocol::cms, zarpa_rerun, "ans", zarpa_bound},
                    BoundCase{"package_rerun", "zarpa", Protocol::package, zarpa_rerun, "ans", zarpa_bound}),
    CaseName());

// The README: a run never starts a process, so a process limit of 1 holds it
// (as root that limit binds nothing, so the calls are watched instead).
TEST(ProcessLimit, NoPathStartsAProcess) {
  constexpr const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  for (const PathCase& c : paths) {
    if (c.held) continue;
    for (const std::string program : {"judge-vilmak", "judge-bridge"}) {
      for (const Protocol protocol : {Protocol::package, Protocol::cms}) {
        const bool package = protocol == Protocol::package;
        SCOPED_TRACE(std::string(c.name) + ", " + program + (package ? ", package" : ", cms"));
        JudgeFolder folder(c.answer, c.team);
        std::vector<std::string> words = {"-f", "-qq", "-o", folder.path("calls"), "-e",
                                          "trace=fork,vfork,clone,clone3,execve", program_path(program)};
        if (program == "judge-bridge") words.insert(words.end(), {package ? "kattis" : "cms", "vilmak"});
        const std::vector<std::string> files = judge_file_words(protocol);
        words.insert(words.end(), files.begin(), files.end());
        const int team = open(folder.path("team").c_str(), O_RDONLY | O_CLOEXEC);
        const RunOutcome outcome = run_program_prepared(folder.root(), strace, words, {}, team);
        close(team);
        EXPECT_EQ(outcome.status, package ? c.package_status : c.cms_status);
        const std::string calls = read_file(folder.path("calls"));
        // The one execve is strace's start of the program itself.
        EXPECT_EQ(calls.find("execve("), calls.rfind("execve(")) << calls;
        // By the call's name at the head of a line, not anywhere: the
        // program's path may hold "clone" or "fork" wherever the tree was cloned.
        static const std::regex process_start("(^|\\n)[0-9]* *(v?fork|clone3?)\\(");
        EXPECT_FALSE(std::regex_search(calls, process_start)) << calls;
      }
    }
  }
}

}  // namespace
