#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "end_to_end.h"

// The run-time error report of a step shared by every checker names the step
// (0000:00NN), the same in every build, so that the README's table tells a
// person which file failed; a failure inside a problem's own check names that
// check's source instead, never segment 0000.

namespace {

struct StepCase {
  std::string name;
  std::string program;
  Files files;
  std::vector<std::string> folders;  // made in the test's folder, in place of files
  std::string report;                // exact, or "" for any location outside segment 0000
  int code;
};

class ErrorStepTest : public testing::TestWithParam<StepCase> {};

std::string report_head(int code) {
  const std::string digits = std::to_string(1000 + code).substr(1);
  return "Runtime error " + digits + " at ";
}

TEST_P(ErrorStepTest, ReportNamesTheStep) {
  const StepCase& c = GetParam();
  const std::string directory = make_temporary_directory();
  write_files(directory, c.files);
  for (const std::string& folder : c.folders) ASSERT_EQ(mkdir((directory + "/" + folder).c_str(), 0700), 0);
  const RunOutcome outcome = run_program_in(directory, c.program, {"output", "3"});
  remove_directory(directory);

  EXPECT_EQ(outcome.status, c.code);
  EXPECT_EQ(mask_error_location(outcome.screen), error_report(c.code)) << visible(outcome.screen);
  if (!c.report.empty()) {
    EXPECT_EQ(outcome.screen, c.report);
  } else {
    EXPECT_EQ(outcome.screen.find(report_head(c.code) + "0000:"), std::string::npos) << visible(outcome.screen);
  }
}

std::vector<StepCase> step_cases() {
  std::vector<StepCase> cases;
  for (const CheckerProgram& p : checker_programs()) {
    cases.push_back({p.name + "_reference_missing", p.name, without(p.correct, p.reference), {},
                     "Runtime error 002 at 0000:0003.\r\n", 2});
    cases.push_back({p.name + "_reference_is_a_folder", p.name, without(p.correct, p.reference), {p.reference},
                     "Runtime error 005 at 0000:0003.\r\n", 5});
    cases.push_back({p.name + "_tally_is_a_folder", p.name, p.correct, {"PUNCTAJ.TXT"},
                     "Runtime error 005 at 0000:0004.\r\n", 5});
    cases.push_back({p.name + "_score_sheet_is_a_folder", p.name, p.correct, {"borderou.rez"},
                     "Runtime error 005 at 0000:0005.\r\n", 5});
  }
  // A bad token that the check reads unguarded surfaces at the verdict's line.
  const CheckerProgram& vilmak = checker_program("vilmak");
  cases.push_back({"vilmak_output_not_a_number", "vilmak", with(vilmak.correct, {{vilmak.output, "17x\r\n"}}), {},
                   "Runtime error 106 at 0000:0008.\r\n", 106});
  cases.push_back({"vilmak_reference_not_a_number", "vilmak",
                   with(vilmak.correct, {{vilmak.reference, "17x\r\n"}}), {}, "Runtime error 106 at 0000:0008.\r\n",
                   106});
  const CheckerProgram& tavik = checker_program("tavik");
  cases.push_back({"tavik_input_missing", "tavik", without(tavik.correct, "Tavik.in"), {}, "", 2});
  const CheckerProgram& zarpa = checker_program("zarpa");
  cases.push_back({"zarpa_reference_not_a_number", "zarpa", with(zarpa.correct, {{zarpa.reference, "1 x\r\n"}}), {},
                   "", 106});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, ErrorStepTest, testing::ValuesIn(step_cases()), CaseName());

}  // namespace
