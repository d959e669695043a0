#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "checkers_version.h"
#include "end_to_end.h"

// The contest script as installed, grade-contest, run on the bundled examples
// as the contest's tests, with the checkers installed beside it. What it must
// total is taken from what make demo shows of the same examples
// (examples/demo.expected), and every name from the registry.

namespace {

void make_folders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
  mkdir(path.c_str(), 0700);
}

void write_file(const std::string& folder, const std::string& name, const std::string& bytes) {
  make_folders(folder);
  write_files(folder, {{name, bytes}});
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Every example test's files, by program and test.
std::map<std::string, Files> example_files() {
  std::map<std::string, Files> all;
  for (const std::string& name : registry_names()) {
    for (const std::string& test : entry_names(std::string(EXAMPLES_DIR) + "/" + name)) {
      all[name + "/" + test] = read_files(std::string(EXAMPLES_DIR) + "/" + name + "/" + test);
    }
  }
  return all;
}

const std::string installed_script = std::string(INSTALLED_BIN_DIR) + "/grade-contest";

struct ScriptRun {
  int status;
  std::string totals;  // standard output
  std::string errors;
};

// Runs the installed script in `work` with `arguments`, each quoted.
ScriptRun run_script_with(const std::string& work, const std::vector<std::string>& arguments) {
  std::string command = "cd " + quoted(work) + " && " + quoted(installed_script);
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += " >" + quoted(work + "/stdout") + " 2>" + quoted(work + "/stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(work + "/stdout"), read_file(work + "/stderr")};
}

ScriptRun run_script(const std::string& work, const std::string& outputs, const std::string& results) {
  return run_script_with(work, {INSTALLED_BIN_DIR, EXAMPLES_DIR, outputs, results});
}

// The examples' folders of one program, such as "3-lf-only", in order.
std::vector<std::string> example_tests(const std::string& program) {
  return entry_names(std::string(EXAMPLES_DIR) + "/" + program);
}

// "tavik, zarpa, olmo or vilmak", from the registry.
std::string checker_list() {
  const std::vector<std::string> names = registry_names();
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += names[i];
  }
  return list;
}

std::string no_checker(const std::string& folder, const std::string& name) {
  return "grade-contest: warning: skipped " + folder + "/" + name + ": BIN holds no checker " + name +
         " (a problem's folder is named after its checker: " + checker_list() + ")\n";
}

// What make demo shows of one program's examples: its result files after
// every example, graded in one folder in the order of their folders.
struct DemoResults {
  std::string sheet;
  std::string tally;
  std::vector<int> points;  // of each test, in order
};

// The text of `section` ("-- PUNCTAJ.TXT") in the program's part of the demo.
std::string demo_section(const std::string& demo, const std::string& program, const std::string& section) {
  const std::size_t part = demo.find("== " + program + "\n");
  if (part == std::string::npos) return "";
  const std::size_t from = demo.find(section + "\n", part);
  const std::size_t next_part = demo.find("\n\n", part);
  if (from == std::string::npos || from > next_part) return "";
  const std::size_t begin = from + section.size() + 1;
  std::size_t end = begin;
  while (end < demo.size() && demo[end] != '\n' && demo.compare(end, 3, "-- ") != 0) end = demo.find('\n', end) + 1;
  return demo.substr(begin, end - begin);
}

DemoResults demo_results(const std::string& program) {
  const std::string demo = read_file(std::string(EXAMPLES_DIR) + "/demo.expected");
  DemoResults results{demo_section(demo, program, "-- borderou.rez"), demo_section(demo, program, "-- PUNCTAJ.TXT"), {}};
  std::istringstream lines(results.tally);
  for (std::string line; std::getline(lines, line);) results.points.push_back(std::stoi(line));
  return results;
}

bool has_bare_lf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
  }
  return false;
}

std::string lf_only(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

TEST(ContestScriptTest, TotalsEachContestantFromTheExamples) {
  const std::string work = make_temporary_directory();
  const std::string outputs = work + "/outputs";
  make_folders(outputs + "/cris");  // no output at all: every test absent

  // ana handed in the examples' own outputs that end their lines in CR LF,
  // graded as make demo grades them; bogdan each test's reference written
  // with LF alone, right on every test once converted; dan a count that is
  // no number, then one written with LF.
  int ana_total = 0;
  int bogdan_total = 0;
  std::vector<std::string> ana_as_in_demo;  // the programs whose every output ana handed in
  for (const std::string& name : registry_names()) {
    const CheckerProgram& p = checker_program(name);
    const DemoResults demo = demo_results(name);
    const std::vector<std::string> tests = example_tests(name);
    ASSERT_EQ(demo.points.size(), tests.size()) << name << ": examples/demo.expected does not tally every example";
    const int full_marks = demo.points.front();  // 0-correct
    bool every_output = true;
    for (std::size_t t = 0; t < tests.size(); ++t) {
      const Files files = read_files(std::string(EXAMPLES_DIR) + "/" + name + "/" + tests[t]);
      const bool handed_in = files.count(p.output) != 0 && !has_bare_lf(files.at(p.output));
      if (handed_in) {
        write_file(outputs + "/ana/" + name + "/" + tests[t], p.output, files.at(p.output));
        ana_total += demo.points[t];
      } else if (files.count(p.output) != 0) {
        every_output = false;
      }
      write_file(outputs + "/bogdan/" + name + "/" + tests[t], p.output, lf_only(files.at(p.reference)));
      bogdan_total += full_marks;
    }
    if (every_output) ana_as_in_demo.push_back(name);
  }
  write_file(outputs + "/dan/vilmak/0-correct", "vilmak.out", "17x\n");
  write_file(outputs + "/dan/vilmak/1-wrong", "vilmak.out", "17\n");

  const std::map<std::string, Files> examples_before = example_files();
  const ScriptRun run = run_script(work, outputs, work + "/results");
  std::map<std::string, Files> ana_results;
  for (const std::string& name : ana_as_in_demo) ana_results[name] = read_files(work + "/results/ana/" + name);
  const std::string totals_file = read_file(work + "/results/totals.txt");
  const std::map<std::string, Files> examples_after = example_files();
  remove_directory(work);

  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string totals = "ana " + std::to_string(ana_total) + "\nbogdan " + std::to_string(bogdan_total) +
                             "\ncris 0\ndan 10\n";
  EXPECT_EQ(run.totals, totals);
  EXPECT_EQ(totals_file, totals);
  EXPECT_EQ(run.errors, no_checker(EXAMPLES_DIR, "packages") + "grade-contest: warning: " + outputs +
                            "/cris holds no output of a problem of TESTS, so every test is graded absent\n"
                            "dan vilmak 0-correct: run-time error 106, no points recorded\n");
  EXPECT_FALSE(ana_as_in_demo.empty());
  for (const std::string& name : ana_as_in_demo) {
    SCOPED_TRACE(name);
    const DemoResults demo = demo_results(name);
    EXPECT_EQ(ana_results[name], (Files{{"borderou.rez", demo.sheet}, {"PUNCTAJ.TXT", demo.tally}}));
  }
  EXPECT_EQ(examples_after, examples_before) << "the script changed the examples";
}

// The mistakes a person makes with the script: each stops it with a line
// that says what is wrong and what it expected, or, for a folder that looks
// misnamed, warns and grades on. The trees are relative to the script's
// folder, as a person types them.
struct MistakeCase {
  std::string name;
  std::vector<std::string> arguments;  // "BIN" stands for the checkers' folder
  int status;
  std::string errors;  // exact
  std::string totals;
};

void PrintTo(const MistakeCase& c, std::ostream* out) { *out << c.name; }

class ContestScriptMistakeTest : public testing::TestWithParam<MistakeCase> {};

// TESTS: zarpa with one test, vilmakk (misspelt), olmo with no test folder
// but a stray one; OUTPUTS: ana right on zarpa, with a misspelt problem
// folder and a test the tests lack; bea with a problem folder and no output.
// Besides: a file, and a link to O.
void make_trees(const std::string& work) {
  const Files zarpa = read_files(std::string(EXAMPLES_DIR) + "/zarpa/0-correct");
  for (const auto& [name, bytes] : zarpa) {
    if (name != "zarpa.out") write_file(work + "/T/zarpa/0", name, bytes);
  }
  write_file(work + "/T/vilmakk/0", "Vilmak.ok", "17\r\n");
  make_folders(work + "/T/olmo/first");
  write_file(work + "/O/ana/zarpa/0", "zarpa.out", zarpa.at("zarpa.out"));
  write_file(work + "/O/ana/zarpa/7", "zarpa.out", zarpa.at("zarpa.out"));
  write_file(work + "/O/ana/zarp/1", "zarp.out", "1\n");
  make_folders(work + "/O/bea/zarpa/0");
  write_file(work, "not-a-folder", "");
  if (symlink("O", (work + "/link-to-O").c_str()) != 0) ADD_FAILURE() << "cannot link link-to-O to O";
}

TEST_P(ContestScriptMistakeTest, SaysWhatIsWrong) {
  const MistakeCase& c = GetParam();
  const std::string work = make_temporary_directory();
  make_trees(work);
  std::vector<std::string> arguments = c.arguments;
  for (std::string& argument : arguments) {
    if (argument == "BIN") argument = INSTALLED_BIN_DIR;
  }
  const ScriptRun run = run_script_with(work, arguments);
  remove_directory(work);

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.totals, c.totals);
}

const std::string script = "grade-contest: ";
const std::string warning = script + "warning: ";

// What the tree T of make_trees is warned of before anything is graded.
const std::string tests_tree_warnings =
    warning + "skipped T/olmo/first: a test's folder name starts with its number, 0 to 9\n" + warning +
    "T/olmo holds no test: expected T/olmo/<test>/, <test> starting with its number, 0 to 9\n" +
    no_checker("T", "vilmakk");

const std::string results_in_outputs =
    "its folders would be graded as contestants; expected a folder outside OUTPUTS and TESTS\n";

std::string too_deep(const std::string& outputs, const std::string& folders) {
  return script + "OUTPUTS " + outputs + " holds a problem's or a test's folders, not contestants' (" + folders +
         "): expected OUTPUTS/<contestant>/<problem>/<test>/<problem>.out, so OUTPUTS is the folder that holds one "
         "folder per contestant\n";
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, ContestScriptMistakeTest,
    testing::Values(
        MistakeCase{"no_arguments", {}, 2,
                    script + "expected 4 arguments, BIN TESTS OUTPUTS RESULTS, and got 0\n"
                             "usage: grade-contest BIN TESTS OUTPUTS RESULTS (see grade-contest --help)\n",
                    ""},
        MistakeCase{"bin_not_a_folder", {"build/bin", "T", "O", "R"}, 2,
                    script + "BIN build/bin is not a folder: expected the folder of the checkers, such as build/bin\n",
                    ""},
        MistakeCase{"tests_not_a_folder", {"BIN", "Tests", "O", "R"}, 2,
                    script + "TESTS Tests is not a folder: expected TESTS/<problem>/<test>/ holding each test's files\n",
                    ""},
        MistakeCase{"outputs_not_a_folder", {"BIN", "T", "not-a-folder", "R"}, 2,
                    script + "OUTPUTS not-a-folder is not a folder: expected "
                             "OUTPUTS/<contestant>/<problem>/<test>/<problem>.out\n",
                    ""},
        MistakeCase{"results_a_file", {"BIN", "T", "O", "not-a-folder"}, 2,
                    script + "RESULTS not-a-folder is not a folder: expected a folder for the results, or a new name\n",
                    ""},
        MistakeCase{"results_under_a_file", {"BIN", "T", "O", "not-a-folder/R"}, 2,
                    tests_tree_warnings + script +
                        "RESULTS not-a-folder/R cannot be written: a file stands in its path, or a folder there "
                        "denies writing; expected a folder for the results, or a new name\n",
                    ""},
        MistakeCase{"results_empty", {"BIN", "T", "O", ""}, 2,
                    script + "RESULTS is empty: expected a folder for the results, or a new name\n", ""},
        MistakeCase{"tests_with_no_problem", {"BIN", "O", "O", "R"}, 2,
                    no_checker("O", "ana") + no_checker("O", "bea") + script + "TESTS O holds no problem: expected a folder named after a checker of BIN " +
                        INSTALLED_BIN_DIR + ", such as O/" + registry_names().front() + "/\n",
                    ""},
        MistakeCase{"outputs_with_no_contestant", {"BIN", "T/", "T/olmo/first", "R"}, 2,
                    tests_tree_warnings + script + "OUTPUTS T/olmo/first holds no contestant: expected "
                                 "OUTPUTS/<contestant>/<problem>/<test>/<problem>.out\n",
                    ""},
        MistakeCase{"misnamed_folders_warned",
                    {"BIN", "T", "O", "R"},
                    0,
                    tests_tree_warnings + warning + "O/ana/zarp is not graded: TESTS holds no problem zarp (the problems: olmo zarpa)\n" +
                        warning + "O/ana/zarpa/7 is not graded: TESTS holds no test T/zarpa/7\n" + warning +
                        "O/bea/zarpa holds no output, so every test is graded absent: expected "
                        "O/bea/zarpa/<test>/zarpa.out\n" +
                        warning + "O/bea holds no output of a problem of TESTS, so every test is graded absent\n",
                    "ana 10\nbea 0\n"},
        MistakeCase{"five_arguments", {"BIN", "T", "O", "R", "S"}, 2,
                    script + "expected 4 arguments, BIN TESTS OUTPUTS RESULTS, and got 5\n"
                             "usage: grade-contest BIN TESTS OUTPUTS RESULTS (see grade-contest --help)\n",
                    ""},
        MistakeCase{"help_among_arguments", {"--help", "T", "O", "R"}, 2,
                    script + "BIN --help is not a folder: expected the folder of the checkers, such as build/bin\n",
                    ""},
        // RESULTS where the script only reads: as OUTPUTS, inside it, or
        // inside TESTS, even through a link.
        MistakeCase{"results_inside_outputs", {"BIN", "T", "O", "O/R"}, 2,
                    script + "RESULTS O/R is inside OUTPUTS O: " + results_in_outputs, ""},
        MistakeCase{"results_are_outputs", {"BIN", "T", "O/", "O"}, 2,
                    script + "RESULTS O is inside OUTPUTS O/: " + results_in_outputs, ""},
        MistakeCase{"results_inside_tests", {"BIN", "T", "O", "T/zarpa/R"}, 2,
                    script + "RESULTS T/zarpa/R is inside TESTS T: its folders would be taken for problems; expected a "
                             "folder outside OUTPUTS and TESTS\n",
                    ""},
        MistakeCase{"results_through_a_link_to_outputs", {"BIN", "T", "O", "link-to-O/new/R"}, 2,
                    script + "RESULTS link-to-O/new/R is inside OUTPUTS O: " + results_in_outputs, ""},
        // OUTPUTS one level too deep: ana's problems taken for contestants.
        MistakeCase{"outputs_holding_problems", {"BIN", "T", "O/ana", "R"}, 2,
                    tests_tree_warnings + too_deep("O/ana", "zarpa"), ""},
        // Two levels: ana's tests of zarpa taken for contestants.
        MistakeCase{"outputs_holding_tests", {"BIN", "T", "O/ana/zarpa/", "R"}, 2,
                    tests_tree_warnings + too_deep("O/ana/zarpa/", "0 7"), ""}),
    CaseName());

// --help and --version, as the checkers answer them: the text on standard
// output, exit 0, and no file touched (the empty folder stays empty).
TEST(ContestScriptTest, AnswersHelpAndVersion) {
  const std::string version = "grade-contest " + std::string(checkers_version) + "\n";
  for (const std::string word : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(word);
    const std::string work = make_temporary_directory();
    const ScriptRun run = run_script_with(work, {word});
    const std::vector<std::string> left = entry_names(work);
    remove_directory(work);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(left, (std::vector<std::string>{"stderr", "stdout"}));
    if (word == "--version") {
      EXPECT_EQ(run.totals, version);
      continue;
    }
    EXPECT_EQ(run.totals.rfind("Usage: grade-contest BIN TESTS OUTPUTS RESULTS\n", 0), 0u) << run.totals;
    EXPECT_NE(run.totals.find(checker_list()), std::string::npos) << run.totals;
    ASSERT_GE(run.totals.size(), version.size());
    EXPECT_EQ(run.totals.substr(run.totals.size() - version.size()), version);
  }
}

}  // namespace
