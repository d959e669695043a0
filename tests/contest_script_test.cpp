#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end.h"

// The contest script of the README's "Grading a contest", taken from the
// README as a user copies it, run with sh on the bundled examples as the
// contest's tests, and its totals checked.

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The fenced block between the README's two markers.
std::string contest_script() {
  const std::string readme = read_whole(README_FILE);
  const std::string begin = "<!-- contest script -->\n```sh\n";
  const std::string end = "```\n<!-- end of contest script -->";
  const std::size_t from = readme.find(begin);
  const std::size_t to = readme.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return "";
  return readme.substr(from + begin.size(), to - from - begin.size());
}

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

ScriptRun run_script(const std::string& work, const std::string& outputs, const std::string& results) {
  const std::string command = "sh " + quoted(work + "/grade_contest.sh") + " " + quoted(CHECKER_BIN_DIR) + " " +
                              quoted(EXAMPLES_DIR) + " " + quoted(outputs) + " " + quoted(results) + " >" +
                              quoted(work + "/stdout") + " 2>" + quoted(work + "/stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole(work + "/stdout"), read_whole(work + "/stderr")};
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
  EXPECT_EQ(run.errors, "dan vilmak 0-correct: run-time error 106, no points recorded\n");
  const Files ana_olmo = {{"borderou.rez",
                           "Problema OLMO\r\nTest 0 OK! 10 puncte\r\nTest 1 Caracter X sau O 8 puncte\r\n"
                           "Test 2 Mesaj decodificat eronat 0 puncte\r\nTest 3 Fisier de iesire prea lung 0 puncte\r\n"
                           "Test 4 OK! 10 puncte\r\n"},
                          {"PUNCTAJ.TXT", "10 0\r\n8 1\r\n0 2\r\n0 3\r\n10 4\r\n"}};
  EXPECT_EQ(results_ana_olmo, ana_olmo);
  EXPECT_EQ(examples_after, examples_before) << "the script changed the examples";
}

}  // namespace
