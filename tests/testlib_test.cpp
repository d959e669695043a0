// The testlib form as the olympiad judges take it: its generated source
// compiled alone in an empty folder with every compiler installed, in every
// standard from C++14 on, warning-free; built with g++, clang++ and libc++,
// then the cases of the other judge forms and every example test of every
// checker run through it and compared, byte
// for byte, with what the judge programs give on the same files (the exit
// status, the standard-error line with its run-time error locations, the
// result file and its XML line); built for Windows with MinGW-w64 and run
// under Wine on the same cases, against the Linux build; the builds for
// ejudge and for each points scale; the call's words; the judges' limits; and
// the judge programs refusing testlib's call.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "checkers_version.h"
#include "end_to_end.h"
#include "bound_user.h"
#include "bridge_harness.h"
#include "scratch_directory.h"

namespace {

const std::string testlib_dir = TESTLIB_DIR;

// MinGW-w64's g++ with POSIX threads, the variant the Windows builds of GCC
// that judges install are made with.
const std::string mingw_compiler = "x86_64-w64-mingw32-g++-posix";

std::string generated_source(const std::string& checker) { return testlib_dir + "/" + checker + "/check.cpp"; }

// Runs `words` in `folder` with PATH and TMPDIR alone in its environment, its
// output to the test's log; the exit status, or -1 past the bound.
int run_quietly(const std::vector<std::string>& words, const std::string& folder) {
  const char* path = std::getenv("PATH");
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path_entry = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
  std::string tmpdir_entry = std::string("TMPDIR=") + (tmpdir != nullptr ? tmpdir : "/tmp");
  const pid_t child = spawn({.path = words.front(),
                             .arguments = {words.begin() + 1, words.end()},
                             .directory = folder,
                             .errors = STDERR_FILENO,  // a compiler's complaints show in the test's log
                             .before_exec = [&] {
                               clearenv();
                               putenv(path_entry.data());
                               putenv(tmpdir_entry.data());
                             }});
  if (child < 0) return 126;
  return wait_within(child, std::chrono::seconds(run_bound_seconds * 3));
}

bool on_path(const std::string& program) { return run_quietly({"sh", "-c", "command -v " + program}, "/") == 0; }

// Warnings are errors here: a judge shows a checker's warnings to whoever
// reads its build log, and Hydro shows them to the contestant.
const std::vector<std::string> strict = {"-Wall", "-Wextra", "-pedantic-errors", "-Werror"};

// The generated source of `checker` compiled as a judge compiles it: alone in
// a new empty folder, with the compiler and its flags only. The program's
// path, or "" (the test has failed) when the build did not give exactly it.
std::string build_alone(const std::string& checker, const std::string& compiler, const std::string& standard,
                        const std::vector<std::string>& flags = {}, const std::string& program = "check") {
  const std::string folder = make_temporary_directory();
  write_files(folder, {{"check.cpp", read_file(generated_source(checker))}});
  std::vector<std::string> words = {compiler, "-std=" + standard, "-O2"};
  words.insert(words.end(), flags.begin(), flags.end());
  words.insert(words.end(), {"-o", program, "check.cpp"});
  const int status = run_quietly(words, folder);
  EXPECT_EQ(status, 0) << compiler << " " << standard << " failed on " << generated_source(checker);
  std::vector<std::string> made = {program, "check.cpp"};
  std::sort(made.begin(), made.end());
  EXPECT_EQ(entry_names(folder), made);
  return status == 0 ? folder + "/" + program : "";
}

// --- the cases of the judge forms -------------------------------------------

// One test as a judge holds it: the files `in`, `out` (the contestant's) and
// `ans`, any of them left out when the case means it missing.
struct JudgeCase {
  std::string name;
  std::string checker;
  Files files;
};

const std::string bom = "\xEF\xBB\xBF";

JudgeCase tavik(std::string name, std::string output, std::string input = "5 3 4\n", std::string answer = "12 2\n") {
  return {std::move(name), "tavik", {{"in", std::move(input)}, {"out", std::move(output)}, {"ans", std::move(answer)}}};
}

JudgeCase zarpa(std::string name, std::string output, std::string input = "3 2\n",
                std::string answer = "1 2 3\n4 5 6\n") {
  return {std::move(name), "zarpa", {{"in", std::move(input)}, {"out", std::move(output)}, {"ans", std::move(answer)}}};
}

JudgeCase olmo(std::string name, std::string output, std::string answer = "ab xo\ncd\n") {
  return {std::move(name), "olmo", {{"in", "1\n"}, {"out", std::move(output)}, {"ans", std::move(answer)}}};
}

JudgeCase vilmak(std::string name, std::string output, std::string answer = "17\n") {
  return {std::move(name), "vilmak", {{"in", "1\n"}, {"out", std::move(output)}, {"ans", std::move(answer)}}};
}

// Every example test of every checker of the registry that has an output,
// its files under a judge's names; a checker that reads no input gets one
// all the same, as a judge always passes it.
std::vector<JudgeCase> example_cases() {
  std::vector<JudgeCase> cases;
  for (const std::string& checker : registry_names()) {
    const CheckerConfig& config = checker_config(checker);
    const std::string folder = std::string(EXAMPLES_DIR) + "/" + checker;
    for (const std::string& example : entry_names(folder)) {
      if (example[0] == '.') continue;
      const Files files = read_files(folder + "/" + example);
      const auto output = files.find(std::string(config.output_name));
      if (output == files.end()) continue;  // a missing output is the harness's case, not a judge's
      Files judge = {{"in", "1\n"}, {"out", output->second}};
      const auto reference = files.find(std::string(config.reference_name));
      if (reference != files.end()) judge["ans"] = reference->second;
      const auto input = files.find(std::string(config.input_name));
      if (!config.input_name.empty() && input != files.end()) judge["in"] = input->second;
      cases.push_back({checker + "_example_" + example, checker, judge});
    }
  }
  return cases;
}

std::vector<JudgeCase> with_examples(std::vector<JudgeCase> cases) {
  for (JudgeCase& c : example_cases()) cases.push_back(std::move(c));
  return cases;
}

// Accepted, wrong, partial, read in LF and CR LF alike, the team's unreadable
// numbers, and each kind of jury file that cannot be graded against; then the
// examples.
const std::vector<JudgeCase>& judge_cases() {
  static const std::vector<JudgeCase> cases = with_examples({
      tavik("tavik_correct", "12 3\r\n"),
      tavik("tavik_answer_file", "12 2\n"),
      tavik("tavik_lf_only_on_two_lines", "12\n3\n"),
      tavik("tavik_wrong_length", "11 3\r\n"),
      tavik("tavik_too_many_panels", "12 5\n"),
      tavik("tavik_blank", " \n\n"),
      tavik("tavik_empty", ""),
      tavik("tavik_17x", "12x 3\n"),
      tavik("tavik_byte_order_mark", bom + "12 3\n"),
      tavik("tavik_broken_answer", "12 2\n", "5 3 4\n", "12x 2\n"),
      tavik("tavik_broken_input", "12 2\n", "5 3 x\n"),
      {"tavik_missing_input", "tavik", {{"out", "12 2\n"}, {"ans", "12 2\n"}}},
      // Jury files that end before a number the check reads from them.
      tavik("tavik_answer_without_minimum", "12 2\n", "5 3 4\n", "12\n"),
      tavik("tavik_input_without_last_number", "12 2\n", "5 3\n"),
      zarpa("zarpa_correct", "1 2 3\r\n4 5 6\r\n"),
      zarpa("zarpa_lf_only", "1 2 3\n4 5 6\n"),
      zarpa("zarpa_cr_alone", "1 2 3\r4 5 6\r"),
      zarpa("zarpa_crlf_answer", "1 2 3\n4 5 6\n", "3 2\r\n", "1 2 3\r\n4 5 6\r\n"),
      zarpa("zarpa_differing_value", "1 2 3\r\n4 9 6\r\n"),
      zarpa("zarpa_too_few_lines", "1 2 3\n"),
      zarpa("zarpa_17x", "1 2 3x\n4 5 6\n"),
      zarpa("zarpa_input_too_large", "1 2 3\n", "51 2\n", "1 2 3\n"),
      zarpa("zarpa_answer_five_of_six", "1 2 3\n4 5 6\n", "3 2\n", "1 2 3\n4 5\n"),
      olmo("olmo_correct", "ab xo\r\ncd\r\n"),
      olmo("olmo_lf_only", "ab xo\ncd\n"),
      olmo("olmo_partial", "ab XO\r\ncd\r\n"),
      olmo("olmo_partial_lf_only", "ab Xo\ncd\n"),
      olmo("olmo_every_point_taken", "XXXXXXXXXXXX\n", "xxxxxxxxxxxx\n"),
      olmo("olmo_differing_line", "ab Xo\r\nce\r\n"),
      olmo("olmo_too_long", "ab xo\ncd\nef\n"),
      olmo("olmo_empty", ""),
      vilmak("vilmak_correct", "17\r\n"),
      vilmak("vilmak_lf_only", "17\n"),
      vilmak("vilmak_text_after", "17 rectangles\n"),
      vilmak("vilmak_wrong", "18\n"),
      vilmak("vilmak_blank", "\n\n"),
      vilmak("vilmak_17x", "17x\n"),
      vilmak("vilmak_byte_order_mark", bom + "17\n"),
      vilmak("vilmak_too_large", "2147483648\n"),
      vilmak("vilmak_broken_answer", "17\n", "17x\n"),
      vilmak("vilmak_both_broken", "17x\n", "x\n"),
      vilmak("vilmak_blank_answer", "17\n", " \r\n"),
      vilmak("vilmak_answer_behind_end_mark", "17\n", "\x1A" "17\n"),
      {"vilmak_missing_answer", "vilmak", {{"in", "1\n"}, {"out", "17\n"}}},
      {"vilmak_missing_output", "vilmak", {{"in", "1\n"}, {"ans", "17\n"}}},
  });
  return cases;
}

// What a testlib-form run must give.
struct TestlibExpected {
  int status;
  std::string errors;  // standard error, locations masked
  std::string result;  // the result file's bytes
  std::string xml;     // the same with -appes
};

// testlib's XML escaping: the four markup bytes as entities, each byte from
// 0 to 31 as a dot.
std::string xml_escaped(const std::string& text) {
  std::string escaped;
  for (const char byte : text) {
    if (byte == '&') {
      escaped += "&amp;";
    } else if (byte == '<') {
      escaped += "&lt;";
    } else if (byte == '>') {
      escaped += "&gt;";
    } else if (byte == '"') {
      escaped += "&quot;";
    } else {
      escaped += static_cast<unsigned char>(byte) < 0x20 ? '.' : byte;
    }
  }
  return escaped;
}

std::string xml_line(const std::string& outcome, const std::string& message, const std::string& points = "") {
  std::string attributes = "outcome = \"" + outcome + "\"";
  if (!points.empty()) attributes += " points = \"" + points + "\"";
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result " + attributes + ">" + xml_escaped(message) +
         "</result>\n";
}

std::string without_line_end(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The judge program's grade of the case in CMS's form (judge-bridge cms, which
// grades as judge-<name> does), told as testlib tells it, with the answer and
// the output named as testlib names them.
TestlibExpected expected_from_judge_program(const JudgeCase& c, const std::string& folder) {
  const RunOutcome cms =
      run_program_prepared(folder, "judge-bridge", {"cms", c.checker, "in", "ans", "out"}, {});
  const std::string message = without_line_end(cms.errors);
  if (cms.status != 0) {
    EXPECT_EQ(cms.status, 1) << c.name;
    std::string reason = message.substr(std::string("judge error: ").size());
    reason = std::regex_replace(reason, std::regex("correct_output ans"), "answer ans");
    reason = std::regex_replace(reason, std::regex("user_output out"), "output out");
    return {3, "FAIL " + reason + "\n", reason, xml_line("fail", reason)};
  }
  if (cms.screen == "1.0\n") return {0, "ok " + message + "\n", message, xml_line("accepted", message)};
  if (cms.screen == "0.0\n") return {1, "wrong answer " + message + "\n", message, xml_line("wrong-answer", message)};
  const std::string points = cms.screen.substr(2, 1);  // 0.N: N of 10
  return {7, "points " + points + "\n" + message + "\n", points + " " + message,
          xml_line("points", points + " " + message, points + ".0")};
}

// The case's three calls (no result file, a result file, -appes) of `program`
// in `folder`, which holds the case's files and is left as it was.
void expect_testlib_runs(const std::string& program, const std::string& folder, const JudgeCase& c,
                         const TestlibExpected& expected) {
  const RunOutcome plain = run_program_prepared(folder, program, {"in", "out", "ans"}, {});
  EXPECT_EQ(plain.status, expected.status);
  EXPECT_EQ(plain.errors, expected.errors) << visible(plain.errors);
  EXPECT_EQ(plain.screen, "");
  EXPECT_EQ(plain.files, c.files) << "a file was written";

  const RunOutcome to_file = run_program_prepared(folder, program, {"in", "out", "ans", "res"}, {});
  EXPECT_EQ(to_file.status, expected.status);
  EXPECT_EQ(to_file.errors, "\nSee file to check exit message\n");
  EXPECT_EQ(to_file.screen, "");
  EXPECT_EQ(read_file(folder + "/res"), expected.result);
  EXPECT_EQ(without(to_file.files, "res"), c.files);

  const RunOutcome appes = run_program_prepared(folder, program, {"in", "out", "ans", "res", "-appes"}, {});
  EXPECT_EQ(appes.status, expected.status);
  EXPECT_EQ(appes.errors, "\nSee file to check exit message\n");
  EXPECT_EQ(read_file(folder + "/res"), expected.xml);
  unlink((folder + "/res").c_str());
}

// Every case of `checker` through `program`, against the judge programs.
void expect_judge_cases(const std::string& program, const std::string& checker) {
  for (const JudgeCase& c : judge_cases()) {
    if (c.checker != checker) continue;
    SCOPED_TRACE(c.name);
    ScratchDirectory folder;
    folder.put(c.files);
    const TestlibExpected expected = expected_from_judge_program(c, folder.path());
    expect_testlib_runs(program, folder.path(), c, expected);
  }
}

struct Toolchain {
  std::string name;
  std::string compiler;
  std::string standard;
  std::vector<std::string> flags;
  std::string checker;
};

void PrintTo(const Toolchain& t, std::ostream* out) { *out << t.name; }

class CompiledAloneTest : public testing::TestWithParam<Toolchain> {};

TEST_P(CompiledAloneTest, GradesAsTheJudgeProgramsDo) {
  const Toolchain& t = GetParam();
  if (!on_path(t.compiler)) GTEST_SKIP() << t.compiler << " is not installed";
  std::vector<std::string> flags = strict;
  flags.insert(flags.end(), t.flags.begin(), t.flags.end());
  const std::string program = build_alone(t.checker, t.compiler, t.standard, flags);
  ASSERT_FALSE(program.empty());
  expect_judge_cases(program, t.checker);
  remove_directory(program.substr(0, program.rfind('/')));
}

// Each standard, compiler and C++ library once per checker: Hydro's C++14 with
// g++, and the others as DMOJ, LibreOJ and ejudge may build.
std::vector<Toolchain> toolchains() {
  const Toolchain builds[] = {
      {"gcc_14", "g++", "c++14", {}, ""},
      {"gcc_23", "g++", "c++23", {}, ""},
      {"clang14_libcxx_17", "clang++-14", "c++17", {"-stdlib=libc++"}, ""},
      {"clang16_20", "clang++-16", "c++20", {}, ""},
  };
  std::vector<Toolchain> all;
  for (const std::string& checker : registry_names()) {
    for (Toolchain build : builds) {
      build.name = checker + "_" + build.name;
      build.checker = checker;
      all.push_back(build);
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Toolchains, CompiledAloneTest, testing::ValuesIn(toolchains()), CaseName());

// --- every standard, warning-free ------------------------------------------------

// One compiler with one C++ library, and how it spells each standard.
struct Compiler {
  std::string name;
  std::string command;
  std::vector<std::string> flags;
  std::string cxx23;  // c++23, or the older compilers' c++2b
  std::string checker;
};

void PrintTo(const Compiler& c, std::ostream* out) { *out << c.name; }

class StandardsTest : public testing::TestWithParam<Compiler> {};

// The source compiles under -std=c++14 to c++23 and each gnu++ form, with
// -Wall -Wextra -pedantic-errors and not one warning. Only the compile: the
// builds above run what it makes.
TEST_P(StandardsTest, CompileWithoutAWarning) {
  const Compiler& c = GetParam();
  if (!on_path(c.command)) GTEST_SKIP() << c.command << " is not installed";
  const std::string folder = make_temporary_directory();
  write_files(folder, {{"check.cpp", read_file(generated_source(c.checker))}});
  for (const std::string dialect : {"c++", "gnu++"}) {
    for (const std::string& year : std::vector<std::string>{"14", "17", "20", c.cxx23}) {
      const std::string standard = dialect + year;
      SCOPED_TRACE(standard);
      std::vector<std::string> words = {c.command, "-std=" + standard, "-fsyntax-only"};
      words.insert(words.end(), strict.begin(), strict.end());
      words.insert(words.end(), c.flags.begin(), c.flags.end());
      words.push_back("check.cpp");
      EXPECT_EQ(run_quietly(words, folder), 0) << c.command << " -std=" << standard;
    }
  }
  remove_directory(folder);
}

std::vector<Compiler> compilers() {
  const Compiler each[] = {
      {"gcc", "g++", {}, "23", ""},
      {"clang14", "clang++-14", {}, "2b", ""},
      {"clang14_libcxx", "clang++-14", {"-stdlib=libc++"}, "2b", ""},
      {"clang16", "clang++-16", {}, "2b", ""},
      {"clang16_libcxx", "clang++-16", {"-stdlib=libc++"}, "2b", ""},
      {"mingw", mingw_compiler, {}, "23", ""},
  };
  std::vector<Compiler> all;
  for (const std::string& checker : registry_names()) {
    for (Compiler compiler : each) {
      compiler.name = checker + "_" + compiler.name;
      compiler.checker = checker;
      all.push_back(compiler);
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Compilers, StandardsTest, testing::ValuesIn(compilers()), CaseName());

// --- Windows ----------------------------------------------------------------------

// A Windows build runs under Wine, in a Wine folder of the test's own, made
// at the first run.
class WindowsBuildTest : public testing::TestWithParam<std::string> {
 protected:
  // Wine's server for the folder is started first, to stay until the end, and
  // the folder is made before the first run: a server, or a service of a new
  // folder, that a run starts would hold that run's output pipes after it.
  static void SetUpTestSuite() {
    if (wine().empty() || wine_server().empty()) return;
    prefix_ = make_temporary_directory();
    // Wine's server makes a folder of its own in TMPDIR and leaves it when it
    // ends: inside the Wine folder it goes with it.
    server_tmpdir_ = prefix_ + "/tmp";
    if (!make_folder(server_tmpdir_, 0700)) ADD_FAILURE() << "cannot make " << server_tmpdir_;
    wait_quietly(wine_server(), {"-p"});
    wait_quietly(wine(), {"wineboot", "--init"});
  }
  static void TearDownTestSuite() {
    if (prefix_.empty()) return;
    wait_quietly(wine_server(), {"-k"});
    remove_directory(prefix_);
    prefix_.clear();
    server_tmpdir_.clear();
  }
  // Runs `program` with `words` for the test's Wine folder, its output to
  // /dev/null, so that what it leaves running holds no pipe of ours.
  static void wait_quietly(const std::string& program, const std::vector<std::string>& words) {
    const pid_t child = spawn({.path = program, .arguments = words, .before_exec = wine_environment()});
    if (child > 0) wait_within(child, std::chrono::seconds(run_bound_seconds));
  }

  // Runs the Windows build with `words` in `directory` under Wine. Every
  // call of the testlib form says something, on standard error or standard
  // output: a run that leaves both empty is Wine failing to start it, as a
  // loaded machine now and then makes it (seen as status 1 and no word). Such
  // a run is tried again, a few times, with any result file it left removed.
  static RunOutcome run_under_wine(const std::string& directory, const std::vector<std::string>& words) {
    RunOutcome outcome;
    for (int attempt = 0; attempt < 3; ++attempt) {
      unlink((directory + "/res").c_str());
      outcome = run_program_prepared(directory, wine(), words, wine_environment());
      if (!outcome.errors.empty() || !outcome.screen.empty()) break;
    }
    return outcome;
  }

  // The first of `paths` that can be run, or "".
  static std::string first_present(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
      if (access(path, X_OK) == 0) return path;
    }
    return "";
  }
  // Debian's wine package puts wine on PATH; wine64 alone leaves its loader
  // in /usr/lib/wine.
  static std::string wine() { return first_present({"/usr/bin/wine", "/usr/lib/wine/wine64"}); }
  static std::string wine_server() {
    return first_present({"/usr/bin/wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"});
  }
  static ChildSetup wine_environment() {
    return [] {
      setenv("WINEPREFIX", prefix_.c_str(), 1);
      setenv("WINEDEBUG", "-all", 1);  // Wine's own notes stay off standard error
      setenv("HOME", prefix_.c_str(), 1);
      setenv("TMPDIR", server_tmpdir_.c_str(), 1);
    };
  }

  static std::string prefix_;
  static std::string server_tmpdir_;
};

std::string WindowsBuildTest::prefix_;
std::string WindowsBuildTest::server_tmpdir_;

// Built with MinGW-w64 as Polygon and Codeforces build a checker, statically,
// and run under Wine on every case of the judge table: each call gives the
// Linux build's exit status, standard error and result file, byte for byte.
// CR LF reads as on Linux, so the files are read as bytes.
TEST_P(WindowsBuildTest, GradesAsTheLinuxBuild) {
  const std::string checker = GetParam();
  if (!on_path(mingw_compiler)) {
    GTEST_SKIP() << mingw_compiler << " is not installed (Debian package g++-mingw-w64-x86-64-posix)";
  }
  if (wine().empty() || wine_server().empty()) {
    GTEST_SKIP() << "wine is not installed (Debian packages wine and wine64)";
  }
  std::vector<std::string> flags = strict;
  flags.push_back("-static");
  const std::string program = build_alone(checker, mingw_compiler, "c++17", flags, "check.exe");
  ASSERT_FALSE(program.empty());
  const ScratchDirectory version_folder;
  RunOutcome first = run_under_wine(version_folder.path(), {program, "--version"});
  ASSERT_EQ(first.status, 0) << first.errors << first.screen;
  ASSERT_EQ(first.screen, "testlib-" + checker + " " + std::string(checkers_version) + "\n");
  const std::string linux_build = program_path("testlib-" + checker);
  const std::vector<std::vector<std::string>> calls = {
      {"in", "out", "ans"}, {"in", "out", "ans", "res"}, {"in", "out", "ans", "res", "-appes"}};
  std::vector<JudgeCase> cases;
  for (const JudgeCase& c : judge_cases()) {
    if (c.checker == checker) cases.push_back(c);
  }
  // Files that cannot be opened, each with its reason.
  const std::string answer_a_folder = checker + "_answer_a_folder";
  cases.push_back({answer_a_folder, checker, {{"in", "5 3 4\n"}, {"out", "1\n"}}});
  for (const JudgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory folder;
    folder.put(c.files);
    if (c.name == answer_a_folder) {
      ASSERT_EQ(mkdir((folder.path() + "/ans").c_str(), 0755), 0);
    }
    for (std::vector<std::string> words : calls) {
      SCOPED_TRACE(words.size());
      const RunOutcome on_linux = run_program_prepared(folder.path(), linux_build, words, {});
      unlink((folder.path() + "/res").c_str());
      words.insert(words.begin(), program);
      const RunOutcome on_windows = run_under_wine(folder.path(), words);
      EXPECT_EQ(on_windows.status, on_linux.status);
      EXPECT_EQ(visible(on_windows.errors), visible(on_linux.errors));
      EXPECT_EQ(on_windows.screen, "");
      EXPECT_EQ(on_windows.files, on_linux.files);
      unlink((folder.path() + "/res").c_str());
    }
  }
  // A result file that cannot be made fails with its reason.
  ScratchDirectory folder;
  folder.put({{"in", "1\n"}, {"out", "17\n"}, {"ans", "17\n"}});
  const RunOutcome no_folder = run_under_wine(folder.path(), {program, "in", "out", "ans", "no/res"});
  EXPECT_EQ(no_folder.status, 3);
  EXPECT_EQ(no_folder.errors, "FAIL cannot write the result file no/res: No such file or directory\n");
  remove_directory(program.substr(0, program.rfind('/')));
}

INSTANTIATE_TEST_SUITE_P(Checkers, WindowsBuildTest, testing::ValuesIn(registry_names()),
                         [](const testing::TestParamInfo<std::string>& checker) { return checker.param; });

// The static programs testlib-<name> that the build makes grade the same.
TEST(StaticPrograms, GradeAsTheJudgeProgramsDo) {
  for (const std::string& checker : registry_names()) {
    SCOPED_TRACE(checker);
    expect_judge_cases(program_path("testlib-" + checker), checker);
  }
}

// The headers POSIX defines, the C library's among them.
const std::set<std::string> posix_headers = {
    "aio.h", "arpa/inet.h", "assert.h", "complex.h", "cpio.h", "ctype.h", "dirent.h", "dlfcn.h", "errno.h",
    "fcntl.h", "fenv.h", "float.h", "fmtmsg.h", "fnmatch.h", "ftw.h", "glob.h", "grp.h", "iconv.h", "inttypes.h",
    "iso646.h", "langinfo.h", "libgen.h", "limits.h", "locale.h", "math.h", "monetary.h", "mqueue.h", "ndbm.h",
    "net/if.h", "netdb.h", "netinet/in.h", "netinet/tcp.h", "nl_types.h", "poll.h", "pthread.h", "pwd.h",
    "regex.h", "sched.h", "search.h", "semaphore.h", "setjmp.h", "signal.h", "spawn.h", "stdarg.h", "stdbool.h",
    "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "strings.h", "sys/ipc.h", "sys/mman.h",
    "sys/msg.h", "sys/resource.h", "sys/select.h", "sys/sem.h", "sys/shm.h", "sys/socket.h", "sys/stat.h",
    "sys/statvfs.h", "sys/time.h", "sys/times.h", "sys/types.h", "sys/uio.h", "sys/un.h", "sys/utsname.h",
    "sys/wait.h", "syslog.h", "tar.h", "termios.h", "tgmath.h", "time.h", "ulimit.h", "unistd.h", "utime.h",
    "utmpx.h", "wchar.h", "wctype.h", "wordexp.h"};

// The other headers the README says the source includes, from its sentence
// "It includes the C++ standard library, POSIX headers and ...": each `<...>`
// up to the sentence's end.
std::set<std::string> headers_the_readme_names() {
  const std::string readme = read_file(README_FILE);
  const std::string opening = "It includes the C++ standard library, POSIX";
  const std::size_t start = readme.find(opening);
  if (start == std::string::npos) return {};
  const std::string sentence = readme.substr(start, readme.find("`testlib.h`.", start) - start);
  std::set<std::string> named;
  const std::regex header("`<([^>`]+)>`");
  for (std::sregex_iterator at(sentence.begin(), sentence.end(), header), end; at != end; ++at) {
    named.insert((*at)[1].str());
  }
  return named;
}

// The source stands alone: no header of ours is included, and testlib's is
// neither included nor needed. Each header is the C++ standard library's,
// POSIX's, or one the README names, and the README names only what is there.
TEST(GeneratedSource, IncludesOnlyWhatTheReadmeSays) {
  const std::set<std::string> named = headers_the_readme_names();
  ASSERT_FALSE(named.empty()) << "the README's sentence on the source's headers is gone";
  for (const std::string& checker : registry_names()) {
    SCOPED_TRACE(checker);
    std::istringstream source(read_file(generated_source(checker)));
    ASSERT_FALSE(source.str().empty());
    const std::regex include("^\\s*#\\s*include\\s*(.*)$");
    std::set<std::string> named_and_used;
    std::string line;
    while (std::getline(source, line)) {
      std::smatch match;
      if (!std::regex_match(line, match, include)) continue;
      const std::string spelled = match[1].str();
      EXPECT_EQ(spelled.front(), '<') << line;
      EXPECT_EQ(spelled.find("testlib"), std::string::npos) << line;
      const std::string header = spelled.substr(1, spelled.find('>') - 1);
      const bool standard_cpp = header.find('.') == std::string::npos && header.find('/') == std::string::npos;
      if (named.count(header) != 0) named_and_used.insert(header);
      EXPECT_TRUE(standard_cpp || posix_headers.count(header) != 0 || named.count(header) != 0)
          << line << ": the README does not name it";
    }
    EXPECT_EQ(named_and_used, named) << "the README names a header the source does not include";
  }
}

// check.cpp holds the testlib form and nothing else: none of the harness's
// files (by name, the result files, their locks and signals), none of the
// judge program's other protocols, its feedback folder or its time bound;
// both host files, each for its system. Each file starts with its #line.
TEST(GeneratedSource, HoldsTheTestlibFormAlone) {
  const std::vector<std::string> other_forms = {
      "harness_run.cpp", "result_file.cpp",  "name_match.cpp",      "file_lock.cpp",   "signal_hold.cpp",
      "descriptor_write.cpp", "usage.cpp", "standard_descriptors.cpp", "package_protocol.cpp", "cms_protocol.cpp",
      "feedback_files.cpp", "time_bound.cpp", "standard_streams.cpp", "judge_program.cpp", "judge_command_line.cpp",
      "protocols.cpp"};
  for (const std::string& checker : registry_names()) {
    SCOPED_TRACE(checker);
    const std::string source = read_file(generated_source(checker));
    const std::vector<std::string> files = joined_files(source);
    for (const std::string& file : other_forms) {
      EXPECT_EQ(std::count(files.begin(), files.end(), file), 0) << file << " is another form's";
    }
    for (const std::string& file :
         std::vector<std::string>{"host_posix.cpp", "host_windows.cpp", "testlib_protocol.cpp", checker + ".cpp"}) {
      EXPECT_EQ(std::count(files.begin(), files.end(), file), 1) << file;
    }
    expect_each_file_marked(source, files);
  }
}

// --- the builds a judge chooses ---------------------------------------------

// olmo built with the judge's macros, on its partial, correct and wrong
// outputs and a missing answer.
struct Variant {
  std::string name;
  std::vector<std::string> macros;
  int wrong_status;
  int fail_status;
  std::string points_lines;  // the partial verdict's standard error
  std::string points_result; // its result file, or "" when the words are ignored
  std::string points_xml;
};

void PrintTo(const Variant& v, std::ostream* out) { *out << v.name; }

class VariantTest : public testing::TestWithParam<Variant> {};

// A broken call, as a person types it by hand to read a FAIL reason, grades
// nothing and writes nothing in every build: the words that would shift the
// answer into the result file's place are refused.
void expect_broken_calls_write_nothing(const std::string& program, const Variant& v) {
  ScratchDirectory folder;
  const Files files = {{"in", "1\n"}, {"ans", "ab xo\ncd\n"}, {"team", "ab xo\ncd\n"}};
  folder.put(files);
  const bool ignores_result_file = v.points_result.empty();
  const struct {
    std::vector<std::string> words;
    int status;
  } calls[] = {
      {{"--help", "in", "team", "ans"}, v.fail_status},
      {{"--time-bound=2", "in", "team", "ans"}, v.fail_status},
      {{"--", "in", "team", "ans"}, v.fail_status},
      {{"--testset=x", "in", "team", "ans"}, v.fail_status},
      {{"in", "team", "ans", "ans"}, ignores_result_file ? 0 : v.fail_status},
      {{"in", "team", "ans", "in", "-appes"}, ignores_result_file ? 0 : v.fail_status},
      {{"in", "", "ans"}, v.fail_status},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.words[0] + " " + call.words[3 < call.words.size() ? 3 : 2]);
    const RunOutcome outcome = run_program_prepared(folder.path(), program, call.words, {});
    EXPECT_EQ(outcome.status, call.status) << outcome.errors;
    EXPECT_EQ(outcome.files, files);
    // Then a right call still grades the right output right.
    const RunOutcome after = run_program_prepared(folder.path(), program, {"in", "team", "ans"}, {});
    EXPECT_EQ(after.errors, "ok OK!\n");
  }
}

TEST_P(VariantTest, ExitCodesAndPointsAsTheJudgeReads) {
  const Variant& v = GetParam();
  if (!on_path("g++")) GTEST_SKIP() << "g++ is not installed";
  const std::string program = build_alone("olmo", "g++", "c++17", v.macros);
  ASSERT_FALSE(program.empty());
  ScratchDirectory folder;
  const Files files = {{"in", "1\n"}, {"ans", "ab xo\ncd\n"}, {"partial", "ab XO\ncd\n"}, {"wrong", "ab xo\n"}};
  folder.put(files);
  const struct {
    std::vector<std::string> words;
    int status;
    std::string errors;
  } runs[] = {
      {{"in", "ans", "ans"}, 0, "ok OK!\n"},
      {{"in", "wrong", "ans"}, v.wrong_status, "wrong answer Fisier de iesire prea scurt\n"},
      {{"in", "partial", "ans"}, 7, v.points_lines},
      {{"in", "partial", "missing"}, v.fail_status, "FAIL cannot open answer missing: No such file or directory\n"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.words[1] + " " + run.words[2]);
    const RunOutcome outcome = run_program_prepared(folder.path(), program, run.words, {});
    EXPECT_EQ(outcome.status, run.status);
    EXPECT_EQ(outcome.errors, run.errors);
    EXPECT_EQ(outcome.screen, "");
  }
  const RunOutcome to_file = run_program_prepared(folder.path(), program, {"in", "partial", "ans", "res"}, {});
  const RunOutcome appes =
      run_program_prepared(folder.path(), program, {"--group", "g1", "in", "partial", "ans", "res", "-appes"}, {});
  EXPECT_EQ(to_file.status, 7);
  EXPECT_EQ(appes.status, 7);
  if (v.points_result.empty()) {
    // ejudge's testlib takes the two words and ignores them: no file is written.
    EXPECT_EQ(to_file.errors, v.points_lines);
    EXPECT_EQ(appes.errors, v.points_lines);
    EXPECT_EQ(folder.files(), files);
  } else {
    EXPECT_EQ(to_file.files.at("res"), v.points_result);
    EXPECT_EQ(appes.files.at("res"), v.points_xml);
  }
  expect_broken_calls_write_nothing(program, v);
  remove_directory(program.substr(0, program.rfind('/')));
}

INSTANTIATE_TEST_SUITE_P(
    Builds, VariantTest,
    testing::Values(Variant{"absolute", {}, 1, 3, "points 8\nCaracter X sau O\n", "8 Caracter X sau O",
                            xml_line("points", "8 Caracter X sau O", "8.0")},
                    Variant{"ejudge", {"-DEJUDGE"}, 5, 6, "points 8\nCaracter X sau O\n", "", ""},
                    Variant{"percentage", {"-DPOINTS_SCALE=100"}, 1, 3, "points 80 Caracter X sau O\n",
                            "80 Caracter X sau O", xml_line("points", "80 Caracter X sau O", "80.0")},
                    Variant{"fraction", {"-DPOINTS_SCALE=1"}, 1, 3, "points 0.8 Caracter X sau O\n",
                            "0.8 Caracter X sau O", xml_line("points", "0.8 Caracter X sau O", "0.8")}),
    CaseName());

// A scale that no judge reads does not build.
TEST(Variants, AnyOtherScaleDoesNotCompile) {
  if (!on_path("g++")) GTEST_SKIP() << "g++ is not installed";
  const std::string folder = make_temporary_directory();
  write_files(folder, {{"check.cpp", read_file(generated_source("olmo"))}});
  EXPECT_NE(run_quietly({"sh", "-c", "g++ -std=c++17 -fsyntax-only -DPOINTS_SCALE=7 check.cpp 2>/dev/null"}, folder),
            0);
  remove_directory(folder);
}

// --- the call ------------------------------------------------------------------

struct CallCase {
  std::string name;
  std::vector<std::string> words;
  int status;
  std::string errors;
};

void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

class CallTest : public testing::TestWithParam<CallCase> {};

// vilmak's correct output `out` and answer `ans`, and nothing else but what
// the call writes.
TEST_P(CallTest, WordsAsTestlibTakesThem) {
  const CallCase& c = GetParam();
  ScratchDirectory folder;
  const Files files = {{"in", "1\n"}, {"out", "17\n"}, {"ans", "17\n"}};
  folder.put(files);
  const RunOutcome outcome = run_program_prepared(folder.path(), "testlib-vilmak", c.words, {});
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.errors, c.errors);
  EXPECT_EQ(outcome.screen, "");
  EXPECT_EQ(outcome.files, files);
}

const std::string usage_failure = "FAIL usage: testlib-vilmak INPUT OUTPUT ANSWER [RESULT_FILE [-appes]], not ";
const std::string unknown_option = " (known: --testset NAME, --group NAME, and -appes after RESULT_FILE)\n";

INSTANTIATE_TEST_SUITE_P(
    Calls, CallTest,
    testing::Values(CallCase{"three_files", {"in", "out", "ans"}, 0, "ok OK!\n"},
                    CallCase{"testset_and_group_anywhere",
                             {"--testset", "tests", "in", "--group", "1", "out", "ans"},
                             0,
                             "ok OK!\n"},
                    CallCase{"option_names_are_not_files", {"in", "out", "--group", "ans", "ans"}, 0, "ok OK!\n"},
                    CallCase{"option_without_name", {"in", "out", "ans", "--testset"}, 3,
                             "FAIL option --testset takes a name\n"},
                    CallCase{"two_files", {"in", "out"}, 3, usage_failure + "2 file words\n"},
                    CallCase{"options_do_not_count", {"in", "out", "--group", "ans"}, 3,
                             usage_failure + "2 file words\n"},
                    CallCase{"six_words", {"in", "out", "ans", "res", "-appes", "more"}, 3,
                             usage_failure + "6 file words\n"},
                    CallCase{"fifth_word_not_appes", {"in", "out", "ans", "res", "-xml"}, 3,
                             "FAIL the fifth word must be -appes or -APPES, not -xml\n"},
                    CallCase{"result_file_in_no_folder", {"in", "out", "ans", "no/res"}, 3,
                             "FAIL cannot write the result file no/res: No such file or directory\n"},
                    // A word that starts with '-' is never a file, in front of the files too.
                    CallCase{"option_of_another_form", {"--time-bound=2", "in", "out", "ans"}, 3,
                             "FAIL unknown option --time-bound=2" + unknown_option},
                    CallCase{"double_dash", {"--", "in", "out", "ans"}, 3, "FAIL unknown option --" + unknown_option},
                    CallCase{"testset_with_equals", {"--testset=x", "in", "out", "ans"}, 3,
                             "FAIL unknown option --testset=x" + unknown_option},
                    CallCase{"dash_among_files", {"in", "-", "ans"}, 3, "FAIL unknown option -" + unknown_option},
                    CallCase{"appes_fourth", {"in", "out", "ans", "-appes"}, 3,
                             "FAIL -appes comes fifth, after RESULT_FILE, not as RESULT_FILE\n"},
                    // The jury's files are never the result file.
                    CallCase{"result_file_is_answer", {"in", "out", "ans", "ans"}, 3,
                             "FAIL RESULT_FILE ans is the same file as ANSWER ans: the result would overwrite it\n"},
                    CallCase{"result_file_is_input", {"in", "out", "ans", "in", "-appes"}, 3,
                             "FAIL RESULT_FILE in is the same file as INPUT in: the result would overwrite it\n"},
                    CallCase{"result_file_is_output", {"in", "out", "ans", "./out"}, 3,
                             "FAIL RESULT_FILE ./out is the same file as OUTPUT out: the result would overwrite it\n"},
                    // An empty word names no file: standard input is never the output.
                    CallCase{"empty_output", {"in", "", "ans"}, 3, "FAIL OUTPUT is an empty word: it names no file\n"},
                    CallCase{"empty_answer", {"in", "out", ""}, 3, "FAIL ANSWER is an empty word: it names no file\n"},
                    CallCase{"empty_result_file", {"in", "out", "ans", ""}, 3,
                             "FAIL RESULT_FILE is an empty word: it names no file\n"}),
    CaseName());

TEST(Calls, UpperCaseAppesAndAnEscapedReason) {
  ScratchDirectory folder;
  folder.put({{"in", "1\n"}, {"ans", "17\n"}});
  const std::string output = "a<&>\"\tb";
  const RunOutcome outcome =
      run_program_prepared(folder.path(), "testlib-vilmak", {"in", output, "ans", "res", "-APPES"}, {});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(read_file(folder.path() + "/res"),
            xml_line("fail", "cannot open output " + output + ": No such file or directory"));
  EXPECT_EQ(xml_line("fail", output), "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"fail\">"
                                      "a&lt;&amp;&gt;&quot;.b</result>\n");
  // Without XML the reason stays on one line.
  const RunOutcome plain = run_program_prepared(folder.path(), "testlib-vilmak", {"in", output, "ans"}, {});
  EXPECT_EQ(plain.errors, "FAIL cannot open output a<&>\"?b: No such file or directory\n");
}

// A result file that holds a longer text, from an earlier call on the same
// path, is replaced whole: what is left is this call's one XML line, which a
// judge's XML reader takes, and no tail of the earlier text.
TEST(Calls, LongerResultFileIsReplacedWhole) {
  ScratchDirectory folder;
  folder.put({{"in", "1\n"}, {"out", "17\n"}, {"ans", "17\n"}, {"res", std::string(4096, 'x') + "\n"}});
  const RunOutcome outcome =
      run_program_prepared(folder.path(), "testlib-vilmak", {"in", "out", "ans", "res", "-appes"}, {});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read_file(folder.path() + "/res"), xml_line("accepted", "OK!"));
}

// tavik's two lines of values are the check's screen, not the judge's: a
// judge that shows standard output would show the contestant the answer.
TEST(Calls, StandardOutputStaysEmpty) {
  ScratchDirectory folder;
  folder.put({{"in", "5 3 4\n"}, {"out", "12 3\n"}, {"ans", "12 2\n"}});
  const RunOutcome outcome = run_program_prepared(folder.path(), "testlib-tavik", {"in", "out", "ans"}, {});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen, "");
  EXPECT_EQ(outcome.errors, "ok OK!\n");
}

// Alone, --help, -h and --version exit 0. Anywhere among other words they
// still show their text and touch no file, but exit with FAIL: a judge that
// passed one reads no verdict.
TEST(Calls, HelpAndVersionTouchNoFile) {
  for (const std::string word : {"--help", "-h", "--version"}) {
    for (const bool alone : {true, false}) {
      SCOPED_TRACE(word + (alone ? " alone" : " among the files"));
      ScratchDirectory folder;
      const Files files = {{"in", "1\n"}, {"out", "ab xo\n"}, {"ans", "ab xo\n"}};
      if (!alone) folder.put(files);
      const std::vector<std::string> words =
          alone ? std::vector<std::string>{word} : std::vector<std::string>{"in", "out", word, "ans"};
      const RunOutcome outcome = run_program_prepared(folder.path(), "testlib-olmo", words, {});
      EXPECT_EQ(outcome.status, alone ? 0 : 3);
      EXPECT_EQ(outcome.errors, "");
      EXPECT_EQ(outcome.screen.rfind(word == "--version" ? "testlib-olmo " : "usage: testlib-olmo ", 0), 0u);
      EXPECT_EQ(outcome.files, alone ? Files{} : files);
    }
  }
}

// A second name for a jury's file, a hard link or a symbolic link, is that
// file: refused as the result file, which is then never written.
TEST(Calls, ResultFileThatIsAJuryFileByIdentity) {
  ScratchDirectory folder;
  folder.put({{"in", "1\n"}, {"out", "17\n"}, {"ans", "17\n"}});
  ASSERT_EQ(link((folder.path() + "/ans").c_str(), (folder.path() + "/hard").c_str()), 0);
  ASSERT_EQ(symlink("out", (folder.path() + "/soft").c_str()), 0);
  const struct {
    std::string name;
    std::string role;
  } seconds[] = {{"hard", "ANSWER ans"}, {"soft", "OUTPUT out"}};
  for (const auto& second : seconds) {
    SCOPED_TRACE(second.name);
    const RunOutcome outcome =
        run_program_prepared(folder.path(), "testlib-vilmak", {"in", "out", "ans", second.name, "-appes"}, {});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.errors, "FAIL RESULT_FILE " + second.name + " is the same file as " + second.role +
                                  ": the result would overwrite it\n");
    EXPECT_EQ(read_file(folder.path() + "/ans"), "17\n");
    EXPECT_EQ(read_file(folder.path() + "/out"), "17\n");
  }
}

// --- the judges' limits -----------------------------------------------------------

constexpr const char* strace = "/usr/bin/strace";

// What the run asked of the system, one call a line, from strace's log of
// every process (-f), each line's process id taken off.
std::vector<std::string> traced_calls(const std::string& log) {
  static const std::regex process_id("^[0-9]+ +");
  std::vector<std::string> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) calls.push_back(std::regex_replace(line, process_id, ""));
  return calls;
}

// DMOJ's box: no process and no thread may be made, no file written but
// /dev/null, nothing read but the three files. Traced: every file the run
// opens, and every process it could start.
TEST(Limits, OpensOnlyTheThreeFilesAndTheResultFileAndStartsNothing) {
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  if (!CHECKER_PROGRAMS_STATIC) GTEST_SKIP() << "a dynamic build's loader opens its libraries: the trace needs a static one";
  ScratchDirectory folder;
  folder.put({{"in", "5 3 4\n"}, {"out", "12 3\n"}, {"ans", "12 2\n"}});
  const RunOutcome outcome = run_program_prepared(
      folder.path(), strace,
      {"-f", "-qq", "-o", folder.path() + "/trace", "-e", "trace=%file,%process", "-e", "signal=none",
       program_path("testlib-tavik"), "in", "out", "ans", "res"},
      {});
  ASSERT_EQ(outcome.status, 0) << outcome.errors;
  ASSERT_EQ(read_file(folder.path() + "/res"), "OK!");
  // The path and the access mode, the first of the flags.
  const std::regex open_call("^(?:openat\\(AT_FDCWD, |open\\()\"([^\"]*)\", (O_[A-Z]+).*");
  int execs = 0;
  std::vector<std::string> opened;
  for (const std::string& call : traced_calls(read_file(folder.path() + "/trace"))) {
    std::smatch match;
    if (call.rfind("execve(", 0) == 0) ++execs;
    // By the call's name, not anywhere in the line: the program's path may
    // hold "clone" or "fork" wherever the tree was cloned.
    static const std::regex process_start("^(v?fork|clone3?)\\(.*");
    EXPECT_FALSE(std::regex_match(call, process_start)) << call;
    if (std::regex_match(call, match, open_call)) opened.push_back(match[1].str() + " " + match[2].str());
  }
  EXPECT_EQ(execs, 1);
  // Standard output goes to /dev/null; the input, the answer and the output are read; the result file written.
  EXPECT_EQ(opened, (std::vector<std::string>{"/dev/null O_WRONLY", "in O_RDONLY", "ans O_RDONLY", "out O_RDONLY",
                                             "res O_WRONLY"}));
}

// The same limits binding, as DMOJ sets them for a user that is not root: a
// file-size limit of 0 and a process limit of 0.
TEST(Limits, GradesUnderAFileSizeAndProcessLimitOfZero) {
  if (!bound_user().unusable_because().empty()) GTEST_SKIP() << bound_user().unusable_because();
  const std::string folder = bound_user().make_directory();
  ASSERT_FALSE(folder.empty());
  Files files = {{"in", "5 3 4\n"}, {"out", "12 3\n"}, {"ans", "12 2\n"}, {"check", read_file(program_path("testlib-tavik"))}};
  write_files(folder, files);
  ASSERT_EQ(chmod((folder + "/check").c_str(), 0755), 0);
  const ChildSetup become = bound_user().become();
  const RunOutcome outcome =
      run_program_prepared(folder, folder + "/check", {"in", "out", "ans"}, [&] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        if (become) become();
        setrlimit(RLIMIT_NPROC, &none);
      });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, "ok OK!\n");
  EXPECT_EQ(outcome.files, files);
  remove_directory(folder);
}

// --- the judge programs, called as testlib's checkers are ------------------------

// Three files that are not named as CMS names them are refused with testlib's
// failure: a judge that reads the exit status never takes the refusal for an
// accepted answer, and the output is never graded as the answer.
TEST(JudgePrograms, RefuseTestlibsCall) {
  for (const std::string& name : registry_names()) {
    SCOPED_TRACE(name);
    ScratchDirectory folder;
    const Files files = {{"in", "5 3 4\n"}, {"out", "wrong\n"}, {"ans", "1 2\n"}};
    folder.put(files);
    const std::string refusal = "FAIL judge-" + name + " takes three files only as CMS names them (" +
                                "correct_output.txt and user_output.txt); a judge that calls INPUT OUTPUT ANSWER " +
                                "needs testlib-" + name + ", and judge-bridge cms " + name +
                                " takes CMS's call under any names\n";
    for (const std::vector<std::string>& words : {std::vector<std::string>{"in", "out", "ans"},
                                                  std::vector<std::string>{"in", "out", "ans", "res", "-appes"}}) {
      const RunOutcome outcome = run_program_prepared(folder.path(), "judge-" + name, words, {});
      EXPECT_EQ(outcome.status, 3);
      EXPECT_EQ(outcome.screen, "");
      EXPECT_EQ(outcome.errors, refusal);
      EXPECT_EQ(outcome.files, files);
    }
  }
}

// CMS's own names in testlib's order (the output second, named
// user_output.txt, the answer third) are testlib's call too: graded as CMS's,
// the answer would be taken for the output. Missing jury files and too few
// words are refused with the same status, never a wrong answer.
TEST(JudgePrograms, RefuseCmsNamesInTestlibsOrderAndBrokenCalls) {
  ScratchDirectory folder;
  const Files files = {{"in", "1\n"}, {"user_output.txt", "ab xo\ncd\n"}, {"correct_output.txt", "ab XO\ncd\n"}};
  folder.put(files);
  const std::vector<std::string> calls[] = {
      {"in", "user_output.txt", "correct_output.txt"},
      {"in", "user_output.txt"},
      {"in", "user_output.txt", "missing.ans"},
  };
  for (const std::vector<std::string>& words : calls) {
    SCOPED_TRACE(words.back());
    const RunOutcome outcome = run_program_prepared(folder.path(), "judge-olmo", words, {});
    EXPECT_EQ(outcome.status, 3) << outcome.errors;
    EXPECT_EQ(outcome.screen, "");
    EXPECT_EQ(outcome.files, files);
  }
  const RunOutcome refused =
      run_program_prepared(folder.path(), "judge-olmo", {"in", "user_output.txt", "correct_output.txt"}, {});
  EXPECT_EQ(refused.errors.rfind("FAIL judge-olmo takes three files only as CMS names them", 0), 0u)
      << refused.errors;
}

}  // namespace
