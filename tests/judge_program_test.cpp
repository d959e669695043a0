// The judge programs as a judge host runs them: in CMS's box (only the program
// and the three files, no TMPDIR, a process limit of 1 and 16 open files),
// and as a problem package's output validator whose feedback folder others
// may have tampered with or share.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "end_to_end.h"
#include "scratch_directory.h"
#include "bound_user.h"

namespace {

bool copy_program(const std::string& from, const std::string& to) {
  const std::string bytes = read_file(from);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !bytes.empty() && out.good() && chmod(to.c_str(), 0755) == 0;
}

// --- CMS's box -------------------------------------------------------------

struct BoxCase {
  std::string name;
  std::string checker;
  Files files;         // input.txt, correct_output.txt, user_output.txt
  int status;          // 0, or 1 for a judge error
  std::string out;     // the score line
  std::string err;     // the message, or the judge error's line (locations masked)
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class CmsBoxTest : public testing::TestWithParam<BoxCase> {};

const std::vector<std::string> cms_words = {"--nproc=1", "--nofile=16", "./checker", "input.txt", "correct_output.txt",
                                            "user_output.txt"};

// The box's one limit the test must see binding: a process that tries to
// start another cannot.
bool process_limit_binds(const std::string& box) {
  const RunOutcome probe = run_program_prepared(box, "/usr/bin/prlimit",
                                                {"--nproc=1", "/bin/sh", "-c", "(true) && echo started"},
                                                bound_user().become());
  return probe.screen.find("started") == std::string::npos;
}

TEST_P(CmsBoxTest, GradesAsCmsRunsTheUploadedChecker) {
  const BoxCase& c = GetParam();
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  if (!bound_user().unusable_because().empty()) GTEST_SKIP() << bound_user().unusable_because();
  const std::string box = bound_user().make_directory();
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(copy_program(program_path("judge-" + c.checker), box + "/checker"));
  write_files(box, c.files);
  for (const auto& [name, bytes] : c.files) chmod((box + "/" + name).c_str(), 0644);
  if (!process_limit_binds(box)) {
    remove_directory(box);
    GTEST_SKIP() << "a process limit of 1 does not bind the box's user here: the box cannot be shown";
  }
  const ChildSetup become = bound_user().become();
  const RunOutcome outcome = run_program_prepared(box, "/usr/bin/prlimit", cms_words, [&] {
    setenv("TMPDIR", "/nonexistent", 1);
    if (become) become();  // as another user than root, the run is already bound
  });
  EXPECT_EQ(outcome.status, c.status) << outcome.errors;
  EXPECT_EQ(outcome.screen, c.out);
  EXPECT_EQ(mask_locations(outcome.errors), c.err);
  // Nothing written beside the files it was given.
  Files expected = c.files;
  expected["checker"] = read_file(program_path("judge-" + c.checker));
  EXPECT_EQ(outcome.files, expected);
  remove_directory(box);
}

Files box_files(const std::string& input, const std::string& answer, const std::string& output) {
  return {{"input.txt", input}, {"correct_output.txt", answer}, {"user_output.txt", output}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmsBoxTest,
    testing::Values(
        BoxCase{"accepted", "vilmak", box_files("", "17\n", "17\n"), 0, "1.0\n", "OK!\n"},
        BoxCase{"accepted_lf_lines", "zarpa", box_files("3 2\n", "1 2 3\n4 5 6\n", "1 2 3\n4 5 6\n"), 0, "1.0\n",
                "OK!\n"},
        BoxCase{"wrong", "vilmak", box_files("", "17\n", "18\n"), 0, "0.0\n",
                "Valoare gresita pentru numar de dreptunghiuri\n"},
        BoxCase{"partial", "olmo", box_files("", "ab xo\ncd\n", "ab XO\ncd\n"), 0, "0.8\n", "Caracter X sau O\n"},
        // The second run, on the reference, in the same process.
        BoxCase{"unreadable_number", "tavik", box_files("5 3 4\n", "12 2\n", "12x 3\n"), 0, "0.0\n",
                "Runtime error 106 (invalid number) on this output: wrong answer\n"},
        BoxCase{"broken_judge_file", "vilmak", box_files("", "17x\n", "17\n"), 1, "",
                "judge error: the check of vilmak failed on user_output user_output.txt (Runtime error 106 at "
                "XXXX:XXXX. (invalid number)) and again with correct_output correct_output.txt in its place "
                "(Runtime error 106 at XXXX:XXXX. (invalid number))\n"}),
    CaseName());

// --- the problem-package protocol --------------------------------------------

// A folder holding the judge's files and an empty feedback folder.
class PackageRun {
 public:
  PackageRun() {
    EXPECT_TRUE(make_folder(feedback(), 0755));
    scratch_.put({{"judge.in", ""}, {"judge.ans", "17\n"}, {"team.out", "17\n"}});
  }

  const std::string& root() const { return scratch_.path(); }
  std::string feedback() const { return root() + "/feedback"; }
  std::string path(const std::string& name) const { return root() + "/" + name; }

  // judge-vilmak judge.in judge.ans feedback WORDS... < team.out, `limit` in the child before exec.
  RunOutcome run(const std::vector<std::string>& more = {}, const ChildSetup& limit = {},
                 const std::string& answer = "judge.ans") const {
    std::vector<std::string> words = {path("judge.in"), path(answer), feedback()};
    words.insert(words.end(), more.begin(), more.end());
    const int team = open(path("team.out").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(team, 0) << "cannot open team.out";
    RunOutcome outcome = run_program_prepared(root(), "judge-vilmak", words, limit, team);
    if (team >= 0) close(team);
    return outcome;
  }

 private:
  ScratchDirectory scratch_;
};

// A link planted where a feedback file goes is replaced, never followed: its
// target keeps its bytes.
TEST(FeedbackFiles, PlantedLinksAreReplacedNotFollowed) {
  struct Planted {
    const char* name;
    std::vector<std::string> flags;
    std::string answer;  // the judge file, "missing" for a judge error
    int status;
  };
  const Planted cases[] = {{"judgemessage.txt", {}, "judge.ans", 42},
                           {"score.txt", {"partial"}, "judge.ans", 42},
                           {"judgeerror.txt", {}, "missing", 1}};
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    PackageRun work;
    write_files(work.root(), {{"victim", "keep me\n"}});
    ASSERT_EQ(symlink(work.path("victim").c_str(), (work.feedback() + "/" + c.name).c_str()), 0);
    const RunOutcome outcome = work.run(c.flags, {}, c.answer);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(read_file(work.path("victim")), "keep me\n");
    struct stat info{};
    ASSERT_EQ(lstat((work.feedback() + "/" + c.name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(outcome.screen, "");
  }
}

// Runs sharing one feedback folder, half of them accepted and half not: each
// file ends up holding one run's whole text, never a splice of two.
TEST(FeedbackFiles, RunsSharingAFolderLeaveOneWholeText) {
  PackageRun work;
  write_files(work.root(), {{"wrong.ans", "18\n"}});
  constexpr int runs = 24;
  std::vector<std::thread> threads;
  std::vector<int> statuses(runs, -1);
  for (int i = 0; i < runs; ++i) {
    threads.emplace_back([&, i] { statuses[i] = work.run({}, {}, i % 2 == 0 ? "judge.ans" : "wrong.ans").status; });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < runs; ++i) EXPECT_EQ(statuses[i], i % 2 == 0 ? 42 : 43) << "run " << i;
  const Files feedback = read_files(work.feedback());
  ASSERT_EQ(feedback.size(), 1u) << "left behind: " << feedback.size() << " files";
  const std::string text = feedback.at("judgemessage.txt");
  EXPECT_TRUE(text == "OK! 10 puncte\n" || text == "Valoare gresita pentru numar de dreptunghiuri 0 puncte\n")
      << visible(text);
}

// Under a file-size limit a feedback file is whole or absent, never cut; the
// reason then reaches standard error.
TEST(FeedbackFiles, FileSizeLimitLeavesNoCutFile) {
  PackageRun work;
  const auto tiny_files = [] {
    const rlimit limit{5, 5};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const RunOutcome verdict = work.run({}, tiny_files);
  EXPECT_EQ(verdict.status, 1);
  EXPECT_EQ(verdict.screen, "");
  EXPECT_EQ(verdict.errors, "judge error: the feedback files cannot be written in the feedback folder " +
                                work.feedback() + "\n");
  EXPECT_EQ(entry_names(work.feedback()), std::vector<std::string>{});

  const RunOutcome error = work.run({}, tiny_files, "missing");
  EXPECT_EQ(error.status, 1);
  EXPECT_EQ(error.errors,
            "judge error: cannot open judge_answer " + work.path("missing") + ": No such file or directory\n");
  EXPECT_EQ(entry_names(work.feedback()), std::vector<std::string>{});
}

// Standard input is read as the judge opened it: a file whose mode now bars
// everyone is still the team's answer.
TEST(TeamOutput, StandardInputIsReadWhateverTheFilesMode) {
  PackageRun work;
  const std::string team = work.path("team.out");
  const RunOutcome outcome = run_program_prepared(
      work.root(), "judge-vilmak", {work.path("judge.in"), work.path("judge.ans"), work.feedback()}, [team] {
        const int in = open(team.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0 || chmod(team.c_str(), 0) != 0) _exit(126);
        close(in);
      });
  chmod(team.c_str(), 0644);
  EXPECT_EQ(outcome.status, 42);
  EXPECT_EQ(read_files(work.feedback()), (Files{{"judgemessage.txt", "OK! 10 puncte\n"}}));
}

// The verdict is given once reached: the rest of a team output that never
// ends is not waited for.
TEST(TeamOutput, VerdictIsNotHeldBackByTheRestOfTheOutput) {
  PackageRun work;
  int feed[2];
  ASSERT_EQ(pipe(feed), 0);
  std::thread writer([&] {
    hold_sigpipe_in_this_thread();
    const std::string first = "18\n";
    if (write(feed[1], first.data(), first.size()) <= 0) return;
    const std::string zeros(65536, '\0');
    while (write(feed[1], zeros.data(), zeros.size()) > 0) {
    }
    close(feed[1]);
  });
  const int reader = feed[0];
  const auto started = std::chrono::steady_clock::now();
  const RunOutcome outcome = run_program_prepared(
      work.root(), "judge-vilmak",
      {"--time-bound=50", work.path("judge.in"), work.path("judge.ans"), work.feedback()},
      {}, reader);
  close(feed[0]);
  writer.join();
  EXPECT_EQ(outcome.status, 43);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// --help, -h and --version answer on standard output and touch no file: the
// folder they run in, with a feedback folder beside, stays as it was.
TEST(Information, HelpAndVersionTouchNoFile) {
  for (const std::string program : {"judge-vilmak", "judge-bridge"}) {
    for (const std::string word : {"--help", "-h", "--version"}) {
      SCOPED_TRACE(program + " " + word);
      const std::string folder = make_temporary_directory();
      const RunOutcome outcome = run_program_prepared(folder, program, {word}, {});
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.errors, "");
      if (word == "--version") {
        EXPECT_EQ(outcome.screen.rfind(program + " ", 0), 0u) << outcome.screen;
        EXPECT_EQ(outcome.screen.find('\n'), outcome.screen.size() - 1);
      } else {
        EXPECT_EQ(outcome.screen.rfind("usage: " + program + " ", 0), 0u) << outcome.screen;
      }
      EXPECT_EQ(entry_names(folder), std::vector<std::string>{});
      remove_directory(folder);
    }
  }
}

// The usage shows each form with every word it accepts, so that a person can
// call any of them from it: the two forms' lines of judge-<name> and of
// judge-bridge, each with the time bound, its paths and all its flags.
TEST(Information, UsageListsEveryWordOfEachForm) {
  const std::string package_form =
      "[--time-bound=SECONDS] judge_input judge_answer feedback_dir [partial] [raw] < team_output\n";
  const std::string cms_form =
      "[--time-bound=SECONDS] input correct_output user_output [batch|outputonly] [partial] [raw]\n";
  struct Expected {
    std::string program;
    std::string package_line;
    std::string cms_line;
  };
  const Expected programs[] = {
      {"judge-tavik", "usage: judge-tavik " + package_form, "       judge-tavik " + cms_form},
      {"judge-bridge", "usage: judge-bridge [--time-bound=SECONDS] kattis CHECKER" + package_form.substr(22),
       "       judge-bridge [--time-bound=SECONDS] cms CHECKER" + cms_form.substr(22)},
  };
  for (const Expected& expected : programs) {
    SCOPED_TRACE(expected.program);
    const std::string folder = make_temporary_directory();
    const RunOutcome outcome = run_program_prepared(folder, expected.program, {"--help"}, {});
    remove_directory(folder);
    EXPECT_EQ(outcome.screen.rfind(expected.package_line + expected.cms_line, 0), 0u) << outcome.screen;
  }
}

// --help or -h anywhere asks for the usage, whatever words stand around it:
// a judge never passes either, a person who mistypes the call does. Among
// other words it is no grade: exit 3, which no judge reads as a verdict.
TEST(Information, HelpAnywhereShowsTheUsage) {
  const std::vector<std::vector<std::string>> calls = {
      {"judge-zarpa", "--help", "3"},
      {"judge-vilmak", "in", "ans", "feedback", "--help"},
      {"judge-vilmak", "--time-bound=5", "-h"},
      {"judge-olmo", "input.txt", "--help", "user_output.txt", "raw"},
      {"judge-bridge", "kattis", "olmo", "--help"},
      {"judge-bridge", "cms", "-h", "a", "b", "c", "d"},
      {"judge-bridge", "kattis", "olmo", "in", "ans", "feedback", "--version"},
      {"judge-olmo", "in", "--version", "feedback", "-h"},
  };
  for (const std::vector<std::string>& call : calls) {
    const std::string program = call.front();
    SCOPED_TRACE(program + " " + call[1]);
    const std::string folder = make_temporary_directory();
    ASSERT_EQ(mkdir((folder + "/feedback").c_str(), 0700), 0);
    const RunOutcome outcome = run_program_prepared(folder, program, {call.begin() + 1, call.end()}, {});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.errors, "");
    const std::string answer = call.back() == "--version" ? program + " " : "usage: " + program + " ";
    EXPECT_EQ(outcome.screen.rfind(answer, 0), 0u) << outcome.screen;
    EXPECT_EQ(entry_names(folder), std::vector<std::string>{"feedback"});
    EXPECT_EQ(entry_names(folder + "/feedback"), std::vector<std::string>{});
    remove_directory(folder);
  }
}

}  // namespace
