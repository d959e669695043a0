#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkers_version.h"
#include "end_to_end.h"

// A person at the keyboard: a command line of exactly "--help", "-h" or
// "--version" shows the usage or the version and touches no file; anything a
// harness may pass, near misses included, is graded as ever.

namespace {

const std::string earlier_sheet = "Problema Other\r\nTest 1 OK! 10 puncte\r\n";
const std::string earlier_tally = "10 1\r\n";

std::string version_line(const CheckerProgram& p) { return p.name + " " + std::string(checkers_version) + "\r\n"; }

bool every_line_ends_in_cr_lf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
}

struct AskCase {
  std::string name;
  std::string word;
  bool version;
};

class UsageTest : public testing::TestWithParam<AskCase> {};

// In a folder holding a whole test and earlier results, every file stays
// byte for byte as it was.
TEST_P(UsageTest, ShowsItsTextAndLeavesEveryFile) {
  for (const CheckerProgram& p : checker_programs()) {
    SCOPED_TRACE(p.name);
    const Files before = with(p.correct, {{"borderou.rez", earlier_sheet}, {"PUNCTAJ.TXT", earlier_tally}});
    const RunOutcome outcome = run_program(p.name, before, {GetParam().word});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.files, before);
    if (GetParam().version) {
      EXPECT_EQ(outcome.screen, version_line(p));
      continue;
    }
    EXPECT_EQ(outcome.screen.rfind("Usage: " + p.name + " WORD N\r\n", 0), 0u) << visible(outcome.screen);
    EXPECT_NE(outcome.screen.find("Grades " + p.output + " against " + p.reference), std::string::npos);
    EXPECT_TRUE(every_line_ends_in_cr_lf(outcome.screen)) << visible(outcome.screen);
    const std::string last = version_line(p);
    ASSERT_GE(outcome.screen.size(), last.size());
    EXPECT_EQ(outcome.screen.substr(outcome.screen.size() - last.size()), last);
  }
}

// An empty folder: a graded run would end in error 2 for the reference and
// would have created the result files.
TEST_P(UsageTest, NeedsNoFileAndCreatesNone) {
  for (const CheckerProgram& p : checker_programs()) {
    SCOPED_TRACE(p.name);
    const RunOutcome outcome = run_program(p.name, {}, {GetParam().word});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.files, Files{});
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, UsageTest,
                         testing::Values(AskCase{"help", "--help", false}, AskCase{"h", "-h", false},
                                         AskCase{"version", "--version", true}),
                         CaseName());

// Only a command line of the one word asks: with a second word, blanks
// around the word, other capitals or an empty second argument, the run grades
// the test as a harness's call.
class NearMissTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(NearMissTest, IsGraded) { expect_run(GetParam()); }

std::vector<EndToEndCase> near_misses() {
  std::vector<EndToEndCase> cases;
  for (const CheckerProgram& p : checker_programs()) {
    const std::string test_3 = verdict_line(3, "OK!", 10);
    cases.push_back({p.name + "_help_then_a_test_number", p.name, {"--help", "3"}, p.correct,
                     p.diagnostics + test_3, 0,
                     {{"borderou.rez", p.header + test_3}, {"PUNCTAJ.TXT", tally_line(3, 10)}}});
    const std::string test_0 = verdict_line(0, "OK!", 10);
    const std::vector<std::vector<std::string>> no_number = {{"--HELP"}, {" --version"}, {"-h", ""}, {"--help\t"}};
    const std::vector<std::string> names = {"other_capitals", "blank_before", "empty_second_argument", "tab_after"};
    for (std::size_t i = 0; i < no_number.size(); ++i) {
      cases.push_back({p.name + "_" + names[i], p.name, no_number[i], p.correct,
                       "nr test\r\n" + p.diagnostics + test_0, 0,
                       {{"borderou.rez", p.header + test_0}, {"PUNCTAJ.TXT", tally_line(0, 10)}}});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, NearMissTest, testing::ValuesIn(near_misses()), CaseName());

}  // namespace
