#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "harness.h"

namespace {

const std::string header = "Problema Tavik\r\n";

// Input 5 3 4 (limit 3 of the replace count, 4 panels given) and reference 12 2
// unless a case says otherwise.
const std::string input = "5 3 4\r\n";
const std::string reference = "12 2\r\n";

Files with_output(const std::string& output) {
  return {{"Tavik.in", input}, {"Tavik.ok", reference}, {"tavik.out", output}};
}

Files with_reference(const std::string& ok, const std::string& output) {
  return {{"Tavik.in", input}, {"Tavik.ok", ok}, {"tavik.out", output}};
}

Files with_input(const std::string& in, const std::string& output) {
  return {{"Tavik.in", in}, {"Tavik.ok", reference}, {"tavik.out", output}};
}

std::string diagnostics(int candidate_length, int expected_length, int given, int candidate_panels, int minimal) {
  return "Lungime candidat: " + std::to_string(candidate_length) + " Lungime corecta:" +
         std::to_string(expected_length) + "\r\nPanouri date: " + std::to_string(given) +
         " Panouri candidat: " + std::to_string(candidate_panels) + " Panouri sursa:" + std::to_string(minimal) +
         "\r\n";
}

// A run that ends in a verdict for test 3: the screen shows `shown` and then
// the verdict line, which the score sheet repeats; the tally gets its points.
EndToEndCase graded(const char* name, Files files, const std::string& shown, int points, const std::string& message) {
  const std::string line = "Test 3 " + message + " " + std::to_string(points) + " puncte\r\n";
  return {name, std::move(files), shown + line, 0,
          {{"borderou.rez", header + line}, {"PUNCTAJ.TXT", std::to_string(points) + " 3\r\n"}}};
}

// A run that ends in the run-time error report after the result files were
// opened: they were created (the score sheet with its header) and got no line.
EndToEndCase failed(const char* name, Files files, int code) {
  return {name, std::move(files), error_report(code), code, {{"borderou.rez", header}, {"PUNCTAJ.TXT", ""}}};
}

class TavikTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(TavikTest, GradesAsAHarnessSeesIt) { expect_run("tavik", GetParam(), {"tavik.out", "3"}); }

const std::string wrong_length = "Valoare gresita pentru minim acoperit de panouri:";
const std::string above_given = "Valoare gresita pentru numar de panouri, mai mare decat posibilul:";
const std::string negative = "Valoare negativa pentru numarul de panouri:";
const std::string below_minimum = "Valoare mai mica decat minimul posibil:";
const std::string above_replace = "Numar de panouri incorect fata de numar de tavik de inlocuit:";

INSTANTIATE_TEST_SUITE_P(
    Messages, TavikTest,
    testing::Values(
        EndToEndCase{"correct",
                     with_output("12 3\r\n"),
                     "Lungime candidat: 12 Lungime corecta:12\r\n"
                     "Panouri date: 4 Panouri candidat: 3 Panouri sursa:2\r\n"
                     "Test 3 OK! 10 puncte\r\n",
                     0,
                     {{"borderou.rez", "Problema Tavik\r\nTest 3 OK! 10 puncte\r\n"}, {"PUNCTAJ.TXT", "10 3\r\n"}}},
        graded("minimum_accepted", with_output("12 2\r\n"), diagnostics(12, 12, 4, 2, 2), 10, "OK!"),
        graded("zero_when_minimum_is_zero", with_reference("12 0\r\n", "12 0\r\n"), diagnostics(12, 12, 4, 0, 0),
               10, "OK!"),
        graded("wrong_length", with_output("11 3\r\n"), diagnostics(11, 12, 4, 3, 2), 0, wrong_length),
        graded("above_given", with_output("12 5\r\n"), diagnostics(12, 12, 4, 5, 2), 0, above_given),
        graded("negative", with_output("12 -1\r\n"), diagnostics(12, 12, 4, -1, 2), 0, negative),
        graded("below_minimum", with_output("12 1\r\n"), diagnostics(12, 12, 4, 1, 2), 0, below_minimum),
        graded("above_replace_count", with_output("12 4\r\n"), diagnostics(12, 12, 4, 4, 2), 0, above_replace)),
    CaseName());

// Where two tests hold, the earlier one in the table gives the verdict (the
// messages above already put "negative" before "below minimum").
INSTANTIATE_TEST_SUITE_P(
    Order, TavikTest,
    testing::Values(
        graded("length_before_above_given", with_output("11 5\r\n"), diagnostics(11, 12, 4, 5, 2), 0, wrong_length),
        graded("above_given_before_negative", with_input("5 3 -2\r\n", "12 -1\r\n"),
               diagnostics(12, 12, -2, -1, 2), 0, above_given),
        graded("below_minimum_before_above_replace_count", with_reference("12 5\r\n", "12 4\r\n"),
               diagnostics(12, 12, 4, 4, 5), 0, below_minimum)),
    CaseName());

// Every value keeps the low 16 bits of what is read, and is compared signed.
INSTANTIATE_TEST_SUITE_P(
    SixteenBits, TavikTest,
    testing::Values(
        graded("output_panels", with_output("12 65539\r\n"), diagnostics(12, 12, 4, 3, 2), 10, "OK!"),
        graded("output_panels_wrap_negative", with_output("12 65535\r\n"), diagnostics(12, 12, 4, -1, 2), 0,
               negative),
        graded("output_length", with_output("65548 3\r\n"), diagnostics(12, 12, 4, 3, 2), 10, "OK!"),
        graded("reference", with_reference("65548 65538\r\n", "12 2\r\n"), diagnostics(12, 12, 4, 2, 2), 10,
               "OK!"),
        graded("input_limits", with_input("5 65539 65540\r\n", "12 4\r\n"), diagnostics(12, 12, 4, 4, 2), 0,
               above_replace)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Layout, TavikTest,
    testing::Values(
        graded("pairs_on_two_lines",
               {{"Tavik.in", "5\r\n3\r\n4\r\n"}, {"Tavik.ok", "12\r\n2\r\n"}, {"tavik.out", "12\r\n3\r\n"}},
               diagnostics(12, 12, 4, 3, 2), 10, "OK!"),
        graded("text_after_the_pair_is_not_read", with_output("\t12\r\n\r\n   3 x\r\nmore\r\n"),
               diagnostics(12, 12, 4, 3, 2), 10, "OK!"),
        graded("missing_panel_count_reads_as_zero", with_output("12\r\n"), diagnostics(12, 12, 4, 0, 2), 0,
               below_minimum),
        graded("input_with_two_numbers", with_input("5 3\r\n", "12 3\r\n"), diagnostics(12, 12, 0, 3, 2), 0,
               above_given),
        graded("names_in_other_capitals",
               {{"TAVIK.IN", input}, {"tavik.ok", reference}, {"TAVIK.OUT", "12 3\r\n"}},
               diagnostics(12, 12, 4, 3, 2), 10, "OK!")),
    CaseName());

// No diagnostic lines: the verdict comes before anything is read.
INSTANTIATE_TEST_SUITE_P(
    Absent, TavikTest,
    testing::Values(graded("blank_output", with_output("  \r\n\t\r\n\r\n"), "", 0, "Fisier existent dar GOL:"),
                    graded("empty_output", with_output(""), "", 0, "Fisier existent dar GOL:"),
                    graded("text_only_after_end_mark", with_output("\r\n\x1A"
                                                                   "12 3\r\n"),
                           "", 0, "Fisier existent dar GOL:"),
                    graded("blank_output_before_broken_reference", with_reference("x 2\r\n", "\r\n"), "", 0,
                           "Fisier existent dar GOL:"),
                    graded("missing_output", {{"Tavik.in", input}, {"Tavik.ok", reference}}, "", 0,
                           "Fisier de iesire absent:")),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Errors, TavikTest,
    testing::Values(failed("missing_input", {{"Tavik.ok", reference}, {"tavik.out", "12 3\r\n"}}, 2),
                    failed("missing_input_and_output", {{"Tavik.ok", reference}}, 2),
                    failed("input_not_a_number", with_input("x 3 4\r\n", "12 3\r\n"), 106),
                    failed("input_limit_not_a_number", with_input("5 3 4x\r\n", "12 3\r\n"), 106),
                    failed("reference_not_a_number", with_reference("12 two\r\n", "12 3\r\n"), 106),
                    failed("output_length_not_a_number", with_output("12.0 3\r\n"), 106),
                    failed("output_panels_not_a_number", with_output("12 3x\r\n"), 106),
                    // The reference is opened before the result files.
                    EndToEndCase{"missing_reference",
                                 {{"Tavik.in", input}, {"tavik.out", "12 3\r\n"}},
                                 error_report(2),
                                 2,
                                 {}}),
    CaseName());

// A directory where the input file should be cannot be read: access denied.
TEST(TavikInput, UnreadableInputEndsInRunTimeError) {
  const std::string directory = make_temporary_directory();
  const Files files = {{"Tavik.ok", reference}, {"tavik.out", "12 3\r\n"}};
  write_files(directory, files);
  ASSERT_EQ(mkdir((directory + "/Tavik.in").c_str(), 0755), 0);
  const RunOutcome outcome = run_checker_in(directory, "tavik", {"tavik.out", "3"});
  remove_directory(directory);
  expect_outcome(outcome, failed("unreadable_input", files, 5));
}

}  // namespace
