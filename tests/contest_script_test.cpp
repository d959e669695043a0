#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end.h"

// The contest script, contest/grade-contest.in, run with sh on the bundled
// examples as the contest's tests, and its totals checked.

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string contest_script() { return read_whole(CONTEST_SCRIPT_FILE); }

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

struct ScriptRun {
  int status;
  std::string totals;  // standard output
  std::string errors;
};

// Runs the script in `work` with `arguments`, each quoted.
ScriptRun run_script_with(const std::string& work, const std::vector<std::string>& arguments) {
  std::string command = "cd " + quoted(work) + " && sh grade_contest.sh";
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += " >" + quoted(work + "/stdout") + " 2>" + quoted(work + "/stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole(work + "/stdout"), read_whole(work + "/stderr")};
}

ScriptRun run_script(const std::string& work, const std::string& outputs, const std::string& results) {
  return run_script_with(work, {CHECKER_BIN_DIR, EXAMPLES_DIR, outputs, results});
}

// The examples' folders of one program, such as "3-lf-only", in order.
std::vector<std::string> example_tests(const std::string& program) {
  return entry_names(std::string(EXAMPLES_DIR) + "/" + program);
}

TEST(ContestScriptTest, TotalsEachContestantFromTheExamples) {
  const std::string script = contest_script();
  ASSERT_FALSE(script.empty()) << "README.md holds no contest script between its markers";
  const std::string work = make_temporary_directory();
  write_files(work, {{"grade_contest.sh", script}});
  const std::string outputs = work + "/outputs";
  make_folders(outputs + "/cris");  // no output at all: every test absent

  // ana handed in the examples' own outputs; bogdan the references, right
  // on every test; dan a count that is no number, then one written with LF.
  for (const CheckerProgram& p : checker_programs()) {
    for (const std::string& test : example_tests(p.name)) {
      const Files files = read_files(std::string(EXAMPLES_DIR) + "/" + p.name + "/" + test);
      if (files.count(p.output) != 0) write_file(outputs + "/ana/" + p.name + "/" + test, p.output, files.at(p.output));
      write_file(outputs + "/bogdan/" + p.name + "/" + test, p.output, files.at(p.reference));
    }
  }
  write_file(outputs + "/dan/vilmak/0-correct", "vilmak.out", "17x\n");
  write_file(outputs + "/dan/vilmak/1-wrong", "vilmak.out", "17\n");

  const Files examples_before = read_files(std::string(EXAMPLES_DIR) + "/zarpa/3-lf-only");
  const ScriptRun run = run_script(work, outputs, work + "/results");
  const Files results_ana_olmo = read_files(work + "/results/ana/olmo");
  const std::string totals_file = read_whole(work + "/results/totals.txt");
  const Files examples_after = read_files(std::string(EXAMPLES_DIR) + "/zarpa/3-lf-only");
  remove_directory(work);

  EXPECT_EQ(run.status, 0) << run.errors;
  // ana: tavik 10 + 10, zarpa 10 + 10 (its LF-only matrix, converted), olmo
  // 10 + 8 + 10 (its LF-only text, converted), vilmak 10. bogdan: 20 tests
  // right. dan: his LF-only count, converted; his 17x is a run-time error.
  const std::string totals = "ana 78\nbogdan 200\ncris 0\ndan 10\n";
  EXPECT_EQ(run.totals, totals);
  EXPECT_EQ(totals_file, totals);
  const std::string warning = "grade_contest.sh: warning: ";
  EXPECT_EQ(run.errors, warning + "skipped " + EXAMPLES_DIR +
                            "/packages: BIN holds no checker packages (a problem's folder is named after its "
                            "checker: tavik, zarpa, olmo or vilmak)\n" +
                            warning + outputs +
                            "/cris holds no output of a problem of TESTS, so every test is graded absent\n"
                            "dan vilmak 0-correct: run-time error 106, no points recorded\n");
  const Files ana_olmo = {{"borderou.rez",
                           "Problema OLMO\r\nTest 0 OK! 10 puncte\r\nTest 1 Caracter X sau O 8 puncte\r\n"
                           "Test 2 Mesaj decodificat eronat 0 puncte\r\nTest 3 Fisier de iesire prea lung 0 puncte\r\n"
                           "Test 4 OK! 10 puncte\r\n"},
                          {"PUNCTAJ.TXT", "10 0\r\n8 1\r\n0 2\r\n0 3\r\n10 4\r\n"}};
  EXPECT_EQ(results_ana_olmo, ana_olmo);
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
}

TEST_P(ContestScriptMistakeTest, SaysWhatIsWrong) {
  const MistakeCase& c = GetParam();
  const std::string work = make_temporary_directory();
  write_files(work, {{"grade_contest.sh", contest_script()}});
  make_trees(work);
  std::vector<std::string> arguments = c.arguments;
  for (std::string& argument : arguments) {
    if (argument == "BIN") argument = CHECKER_BIN_DIR;
  }
  const ScriptRun run = run_script_with(work, arguments);
  remove_directory(work);

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.totals, c.totals);
}

const std::string script = "grade_contest.sh: ";
const std::string warning = script + "warning: ";

std::string no_checker(const std::string& folder, const std::string& name) {
  return warning + "skipped " + folder + "/" + name + ": BIN holds no checker " + name +
         " (a problem's folder is named after its checker: tavik, zarpa, olmo or vilmak)\n";
}

// What the tree T of make_trees is warned of before anything is graded.
const std::string tests_tree_warnings =
    warning + "skipped T/olmo/first: a test's folder name starts with its number, 0 to 9\n" + warning +
    "T/olmo holds no test: expected T/olmo/<test>/, <test> starting with its number, 0 to 9\n" +
    no_checker("T", "vilmakk");

INSTANTIATE_TEST_SUITE_P(
    Mistakes, ContestScriptMistakeTest,
    testing::Values(
        MistakeCase{"no_arguments", {}, 2,
                    script + "expected 4 arguments, BIN TESTS OUTPUTS RESULTS, and got 0\n"
                             "usage: sh grade_contest.sh BIN TESTS OUTPUTS RESULTS (see the comment at the top of "
                             "grade_contest.sh)\n",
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
        MistakeCase{"tests_with_no_problem", {"BIN", "O", "O", "R"}, 2,
                    no_checker("O", "ana") + no_checker("O", "bea") + script + "TESTS O holds no problem: expected a folder named after a checker of BIN " +
                        CHECKER_BIN_DIR + ", such as O/tavik/\n",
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
                    "ana 10\nbea 0\n"}),
    CaseName());

}  // namespace
