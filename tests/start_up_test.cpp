#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end.h"

// The start-up and the verdict, end to end: the test number, the reference,
// the result files with their names, headers and end marks, the absence
// verdict, and the run-time error report.

namespace {

const std::string end_mark = "\x1A";

class StartUpTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(StartUpTest, RunsAsAHarnessSeesIt) { expect_run(GetParam()); }

// The input file of a program that reads one: the file of its correct test
// that is neither the reference nor the output. Empty for the others.
std::string input_name(const CheckerProgram& p) {
  for (const auto& [name, bytes] : p.correct) {
    if (name != p.reference && name != p.output) return name;
  }
  return "";
}

// The cases every program must pass alike, the missing files of each
// included: a missing output is graded absent; a missing reference ends the
// run before the result files are touched; a missing input file ends it once
// they are open.
std::vector<EndToEndCase> cases_of_every_program() {
  std::vector<EndToEndCase> cases;
  for (const CheckerProgram& p : checker_programs()) {
    const std::string ok = verdict_line(4, "OK!", 10);
    cases.push_back({p.name + "_creates_both_result_files",
                     p.name,
                     {p.output, "4"},
                     p.correct,
                     p.diagnostics + ok,
                     0,
                     {{"borderou.rez", p.header + ok}, {"PUNCTAJ.TXT", tally_line(4, 10)}}});

    const std::string absent = verdict_line(2, p.absence, 0);
    cases.push_back({p.name + "_output_missing",
                     p.name,
                     {p.output, "2"},
                     without(p.correct, p.output),
                     absent,
                     0,
                     {{"borderou.rez", p.header + absent}, {"PUNCTAJ.TXT", tally_line(2, 0)}}});

    cases.push_back({p.name + "_reference_missing",
                     p.name,
                     {p.output, "3"},
                     without(p.correct, p.reference),
                     error_report(2),
                     2,
                     {}});

    const Files results = {{"borderou.rez", "Problema Other\r\nTest 1 OK! 10 puncte\r\n"}, {"PUNCTAJ.TXT", "10 1\r\n"}};
    cases.push_back({p.name + "_reference_missing_leaves_result_files",
                     p.name,
                     {p.output, "3"},
                     with(without(p.correct, p.reference), results),
                     error_report(2),
                     2,
                     {}});

    const std::string earlier = p.header + verdict_line(0, "OK!", 10);
    const std::string wrong = verdict_line(5, p.wrong_message, 0);
    cases.push_back(
        {p.name + "_existing_sheet_gets_no_second_header",
         p.name,
         {p.output, "5"},
         with(p.correct, {{p.output, p.wrong_output}, {"borderou.rez", earlier}, {"PUNCTAJ.TXT", tally_line(0, 10)}}),
         p.wrong_diagnostics + wrong,
         0,
         {{"borderou.rez", earlier + wrong}, {"PUNCTAJ.TXT", tally_line(0, 10) + tally_line(5, 0)}}});

    const std::string input = input_name(p);
    if (!input.empty()) cases.push_back(failed(p, p.name + "_input_missing", without(p.correct, input), 2));
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, StartUpTest, testing::ValuesIn(cases_of_every_program()), CaseName());

// tavik reads its input file in the start-up, before it looks for the output;
// zarpa reads its own only once the output is known to be there.
INSTANTIATE_TEST_SUITE_P(
    InputAndOutputMissing, StartUpTest,
    testing::Values(failed(checker_program("tavik"), "tavik", {{"Tavik.ok", "12 2\r\n"}}, 2),
                    graded(checker_program("zarpa"), "zarpa", {{"Zarpa.ok", "1 2 3\r\n4 5 6\r\n"}},
                           "Fisier de iesire absent", 0)),
    CaseName());

// The tables cover exactly the programs the build makes, so that a program
// added to checkers/programs.txt cannot go untested.
TEST(EveryProgram, HasItsRowInTheTable) {
  std::vector<std::string> built = registry_names();
  std::vector<std::string> tabled;
  for (const CheckerProgram& p : checker_programs()) tabled.push_back(p.name);
  std::sort(built.begin(), built.end());
  std::sort(tabled.begin(), tabled.end());
  EXPECT_EQ(tabled, built);
}

const CheckerProgram& vilmak = checker_program("vilmak");

// vilmak graded correct as test `test`, with "nr test" first when `notice`.
EndToEndCase test_number_case(std::string name, std::vector<std::string> arguments, int test, bool notice) {
  const std::string line = verdict_line(test, "OK!", 10);
  return {std::move(name),
          "vilmak",
          std::move(arguments),
          vilmak.correct,
          (notice ? "nr test\r\n" : "") + line,
          0,
          {{"borderou.rez", vilmak.header + line}, {"PUNCTAJ.TXT", tally_line(test, 10)}}};
}

// The arguments are one text split at bytes 0x00 to 0x20; only the first byte
// of the second word counts.
INSTANTIATE_TEST_SUITE_P(TestNumber, StartUpTest,
                         testing::Values(test_number_case("digit", {"vilmak.out", "7"}, 7, false),
                                         test_number_case("zero", {"vilmak.out", "0"}, 0, false),
                                         test_number_case("argument_2_missing", {"vilmak.out"}, 0, true),
                                         test_number_case("no_arguments", {}, 0, true),
                                         test_number_case("letter_first", {"vilmak.out", "x7"}, 0, true),
                                         test_number_case("sign_first", {"vilmak.out", "-5"}, 0, true),
                                         test_number_case("only_first_digit_counts", {"vilmak.out", "12"}, 1, false),
                                         test_number_case("argument_1_empty", {"", "5"}, 0, true),
                                         test_number_case("argument_2_empty", {"vilmak.out", ""}, 0, true),
                                         test_number_case("one_argument_holding_two_words", {"vilmak.out 7"}, 7, false),
                                         test_number_case("blanks_before_the_digit", {"vilmak.out", " \t9"}, 9, false),
                                         test_number_case("argument_1_holding_two_words", {"a b", "3"}, 0, true),
                                         test_number_case("third_argument_ignored", {"vilmak.out", "6", "x"}, 6,
                                                          false)),
                         CaseName());

const std::string ok_line = verdict_line(3, "OK!", 10);
const std::string vilmak_sheet = "Problema VilmaK\r\nTest 1 OK! 10 puncte\r\n";

// Names match regardless of case; an existing result file is appended to in
// place, cut before a 0x1A among its last 128 bytes.
INSTANTIATE_TEST_SUITE_P(
    NamesAndEndMarks, StartUpTest,
    testing::Values(
        EndToEndCase{
            "result_files_with_other_capitals_and_end_marks",
            "vilmak",
            {"vilmak.out", "3"},
            with(vilmak.correct, {{"BORDEROU.REZ", vilmak_sheet + end_mark}, {"punctaj.txt", "10 1\r\n" + end_mark}}),
            ok_line,
            0,
            {{"BORDEROU.REZ", vilmak_sheet + ok_line}, {"punctaj.txt", "10 1\r\n" + tally_line(3, 10)}}},
        EndToEndCase{"cut_at_the_first_end_mark_of_the_tail",
                     "vilmak",
                     {"vilmak.out", "3"},
                     with(vilmak.correct, {{"borderou.rez", vilmak_sheet + end_mark + "junk" + end_mark + "\r\n"},
                                           {"PUNCTAJ.TXT", "10 1" + end_mark + "\r\n"}}),
                     ok_line,
                     0,
                     {{"borderou.rez", vilmak_sheet + ok_line}, {"PUNCTAJ.TXT", "10 1" + tally_line(3, 10)}}},
        EndToEndCase{"end_mark_before_the_last_128_bytes_stays",
                     "vilmak",
                     {"vilmak.out", "3"},
                     with(vilmak.correct, {{"PUNCTAJ.TXT", "10 1\r\n" + end_mark + std::string(128, 'z')}}),
                     ok_line,
                     0,
                     {{"borderou.rez", vilmak.header + ok_line},
                      {"PUNCTAJ.TXT", "10 1\r\n" + end_mark + std::string(128, 'z') + tally_line(3, 10)}}},
        EndToEndCase{"end_mark_at_the_128th_byte_from_the_end_is_cut",
                     "vilmak",
                     {"vilmak.out", "3"},
                     with(vilmak.correct, {{"PUNCTAJ.TXT", "10 1\r\n" + end_mark + std::string(127, 'z')}}),
                     ok_line,
                     0,
                     {{"borderou.rez", vilmak.header + ok_line}, {"PUNCTAJ.TXT", "10 1\r\n" + tally_line(3, 10)}}},
        EndToEndCase{"exact_spelling_wins",
                     "vilmak",
                     {"vilmak.out", "3"},
                     with(vilmak.correct, {{"BORDEROU.REZ", "upper\r\n"}, {"borderou.rez", "exact\r\n"}}),
                     ok_line,
                     0,
                     {{"borderou.rez", "exact\r\n" + ok_line}, {"PUNCTAJ.TXT", tally_line(3, 10)}}},
        EndToEndCase{"first_match_in_byte_order_without_exact_spelling",
                     "vilmak",
                     {"vilmak.out", "3"},
                     with(vilmak.correct,
                          {{"Borderou.rez", "mixed\r\n"}, {"BORDEROU.REZ", "upper\r\n"}, {"punctaj.TXT", "lower\r\n"}}),
                     ok_line,
                     0,
                     {{"BORDEROU.REZ", "upper\r\n" + ok_line}, {"punctaj.TXT", "lower\r\n" + tally_line(3, 10)}}},
        EndToEndCase{"reference_output_and_input_with_other_capitals",
                     "zarpa",
                     {"zarpa.out", "3"},
                     {{"ZARPA.IN", "3 2\r\n"}, {"ZARPA.OK", "1 2 3\r\n4 5 6\r\n"}, {"Zarpa.Out", "1 2 3\r\n4 5 6\r\n"}},
                     ok_line,
                     0,
                     {{"borderou.rez", "Problema Zarpa\r\n" + ok_line}, {"PUNCTAJ.TXT", tally_line(3, 10)}}},
        EndToEndCase{"tavik_input_with_other_capitals",
                     "tavik",
                     {"tavik.out", "3"},
                     {{"TAVIK.IN", "5 3 4\r\n"}, {"tavik.ok", "12 2\r\n"}, {"TAVIK.OUT", "12 3\r\n"}},
                     checker_program("tavik").diagnostics + ok_line,
                     0,
                     {{"borderou.rez", "Problema Tavik\r\n" + ok_line}, {"PUNCTAJ.TXT", tally_line(3, 10)}}},
        EndToEndCase{"output_of_another_program_is_not_taken",
                     "vilmak",
                     {"vilmak.out", "3"},
                     {{"Vilmak.ok", "17\r\n"}, {"vilmak.ou", "17\r\n"}, {"olmo.out", "17\r\n"}},
                     verdict_line(3, "Fisier de iesire absent", 0),
                     0,
                     {{"borderou.rez", vilmak.header + verdict_line(3, "Fisier de iesire absent", 0)},
                      {"PUNCTAJ.TXT", tally_line(3, 0)}}}),
    CaseName());

// A file whose name differs from the one looked up in one letter, at its
// first, middle or last byte, is another file: it is neither read nor written,
// and stays as it was. The test is graded as though it were not there.

// `files` with the file `name` under the near miss of its name.
Files renamed(const Files& files, const std::string& name, Place place) {
  return with(without(files, name), {{near_miss(name, place), files.at(name)}});
}

std::vector<EndToEndCase> near_miss_cases() {
  std::vector<EndToEndCase> cases;
  for (const CheckerProgram& p : checker_programs()) {
    const std::string input = input_name(p);
    for (const Place place : every_place) {
      const std::string where = std::string("_") + place_name(place) + "_letter";
      cases.push_back(graded(p, p.name + "_output" + where, renamed(p.correct, p.output, place), p.absence, 0));
      EndToEndCase reference = failed(p, p.name + "_reference" + where, renamed(p.correct, p.reference, place), 2);
      reference.results = {};  // the reference is opened before the result files
      cases.push_back(reference);
      if (!input.empty()) cases.push_back(failed(p, p.name + "_input" + where, renamed(p.correct, input, place), 2));

      const std::string sheet = near_miss("borderou.rez", place);
      const std::string tally = near_miss("PUNCTAJ.TXT", place);
      cases.push_back(graded(p, p.name + "_result_files" + where,
                             with(p.correct, {{sheet, "Problema Other\r\n"}, {tally, "10 1\r\n"}}), "OK!", 10,
                             p.diagnostics));
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NearMissNames, StartUpTest, testing::ValuesIn(near_miss_cases()), CaseName());

// A run-time error after the result files are open: a newly created score
// sheet holds its header only, a new tally nothing, existing ones are as they
// were; the report's code is the exit status.
INSTANTIATE_TEST_SUITE_P(RunTimeErrors, StartUpTest,
                         testing::Values(EndToEndCase{"unreadable_number_leaves_new_sheet_with_header",
                                                      "vilmak",
                                                      {"vilmak.out", "3"},
                                                      {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "17x\r\n"}},
                                                      error_report(106),
                                                      106,
                                                      {{"borderou.rez", "Problema VilmaK\r\n"}, {"PUNCTAJ.TXT", ""}}},
                                         EndToEndCase{"unreadable_number_leaves_existing_files",
                                                      "vilmak",
                                                      {"vilmak.out", "3"},
                                                      {{"Vilmak.ok", "17\r\n"},
                                                       {"vilmak.out", "17x\r\n"},
                                                       {"borderou.rez", vilmak_sheet},
                                                       {"PUNCTAJ.TXT", "10 1\r\n"}},
                                                      error_report(106),
                                                      106,
                                                      {}},
                                         EndToEndCase{"end_mark_of_existing_file_is_cut_even_when_the_run_fails",
                                                      "vilmak",
                                                      {"vilmak.out", "3"},
                                                      {{"Vilmak.ok", "17\r\n"},
                                                       {"vilmak.out", "17x\r\n"},
                                                       {"borderou.rez", vilmak_sheet + end_mark},
                                                       {"PUNCTAJ.TXT", "10 1\r\n" + end_mark}},
                                                      error_report(106),
                                                      106,
                                                      {{"borderou.rez", vilmak_sheet}, {"PUNCTAJ.TXT", "10 1\r\n"}}},
                                         EndToEndCase{
                                             "zarpa_matrix_over_50",
                                             "zarpa",
                                             {"zarpa.out", "3"},
                                             {{"Zarpa.in", "51 2\r\n"}, {"Zarpa.ok", "1\r\n"}, {"zarpa.out", "1\r\n"}},
                                             error_report(201),
                                             201,
                                             {{"borderou.rez", "Problema Zarpa\r\n"}, {"PUNCTAJ.TXT", ""}}},
                                         EndToEndCase{"notice_then_error",
                                                      "olmo",
                                                      {"olmo.out"},
                                                      {{"olmo.out", "ab\r\n"}},
                                                      "nr test\r\n" + error_report(2),
                                                      2,
                                                      {}}),
                         CaseName());

// The report's location stands for the failing check: the same failure gives
// the same location in every run and in every program, and different checks
// give different locations. Which numbers those are is the build's affair.
struct Failure {
  const char* name;
  // Runs that fail at the same check: a program and its test's files.
  std::vector<std::pair<std::string, Files>> runs;
};

std::string report_location(const std::string& program, const Files& files) {
  static const std::regex report("Runtime error [0-9]{3} at ([0-9A-F]{4}:[0-9A-F]{4})\\.\r\n");
  const RunOutcome outcome = run_program(program, files, {"out", "3"});
  std::smatch parts;
  EXPECT_TRUE(std::regex_match(outcome.screen, parts, report)) << program << ": " << visible(outcome.screen);
  return parts.size() == 2 ? parts[1].str() : "";
}

// Every program of the registry in an empty folder.
std::vector<std::pair<std::string, Files>> every_program_without_files() {
  std::vector<std::pair<std::string, Files>> runs;
  for (const std::string& name : registry_names()) runs.push_back({name, {}});
  return runs;
}

TEST(RunTimeErrorLocation, StandsForTheFailingCheck) {
  const Failure failures[] = {
      {"reference_missing", every_program_without_files()},
      {"tavik_input_missing", {{"tavik", {{"Tavik.ok", "1 1\r\n"}}}}},
      // Both surface at the verdict's first check.
      {"number_unreadable",
       {{"vilmak", {{"Vilmak.ok", "x\r\n"}, {"vilmak.out", "1\r\n"}}},
        {"tavik", {{"Tavik.in", "5 3 4\r\n"}, {"Tavik.ok", "x 2\r\n"}, {"tavik.out", "1 2\r\n"}}}}},
      {"zarpa_matrix_over_50", {{"zarpa", {{"Zarpa.in", "51 2\r\n"}, {"Zarpa.ok", "1\r\n"}, {"zarpa.out", "1\r\n"}}}}},
  };
  std::vector<std::string> locations;
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    const std::string first = report_location(failure.runs.front().first, failure.runs.front().second);
    for (const auto& [program, files] : failure.runs) {
      EXPECT_EQ(report_location(program, files), first) << program;
      EXPECT_EQ(report_location(program, files), first) << program << ", run again";
    }
    for (std::size_t other = 0; other < locations.size(); ++other) {
      EXPECT_NE(first, locations[other]) << "the same location as " << failures[other].name;
    }
    locations.push_back(first);
  }
}

// A table row naming a program that does not exist fails instead of running another.
TEST(Harness, UnknownProgramNameFails) {
  EXPECT_NONFATAL_FAILURE(checker_program("tavic"), "no checker program named \"tavic\"");
}

}  // namespace
