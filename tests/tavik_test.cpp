/*
 * Runs the tavik program on small sets of files and checks its screen text, exit status and result
 * files. Three helpers build the file sets, each replacing some of the default contents, and a
 * fourth builds the diagnostic lines expected on the screen. The tables combine these into cases
 * that one parameterized test body runs. The last test prepares its folder by hand, because it
 * needs a directory in place of an input file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "end_to_end.h"

namespace {

const CheckerProgram& tavik = checker_program("tavik");

// Input 5 3 4 (limit 3 of the replace count, 4 panels given) and reference 12 2
// unless a case says otherwise.
const std::string input = "5 3 4\r\n";
// The expected length is 12 and the minimum number of panels is 2. With the input above, the panel
// counts 2 and 3 are accepted: 4 exceeds the replace limit of 3, and 5 exceeds the 4 given as
// well.
const std::string reference = "12 2\r\n";

Files with_output(const std::string& output) {
  return {{"Tavik.in", input}, {"Tavik.ok", reference}, {"tavik.out", output}};
}

// Takes the output too, because a verdict compares the two: minimum 5 with candidate 4, for
// instance, fails both the minimum check and the replace limit of 3.
Files with_reference(const std::string& ok, const std::string& output) {
  return {{"Tavik.in", input}, {"Tavik.ok", ok}, {"tavik.out", output}};
}

// The reference stays 12 2, so an output length of 12 gets past the first check and the verdict
// then turns on the limits in `in`.
Files with_input(const std::string& in, const std::string& output) {
  return {{"Tavik.in", in}, {"Tavik.ok", reference}, {"tavik.out", output}};
}

// Pass the values as the program holds them after cutting to 16 signed bits, not as the file
// spells them: 65539 becomes 65539 - 65536 = 3, and 65535 becomes -1.
std::string diagnostics(int candidate_length, int expected_length, int given, int candidate_panels, int minimal) {
  // The spacing is uneven, with a blank after the candidate's colon and none after "corecta:" or
  // "sursa:". It has to agree with the text written out in the case "correct".
  return "Lungime candidat: " + std::to_string(candidate_length) + " Lungime corecta:" +
         std::to_string(expected_length) + "\r\nPanouri date: " + std::to_string(given) +
         " Panouri candidat: " + std::to_string(candidate_panels) + " Panouri sursa:" + std::to_string(minimal) +
         "\r\n";
}

class TavikTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(TavikTest, GradesAsAHarnessSeesIt) { expect_run(GetParam()); }

// These five messages stand in the order of the checks, and the first that applies gives the
// verdict. Output 11 5 is wrong in length and also above the 4 given, yet gets this one.
const std::string wrong_length = "Valoare gresita pentru minim acoperit de panouri:";
// Compares with the third input number. It comes before the sign check, so -1 panels with -2 given
// ends here, since -1 is greater than -2.
const std::string above_given = "Valoare gresita pentru numar de panouri, mai mare decat posibilul:";
// Zero is not negative: it passes when the minimum is 0 and otherwise falls to the next check.
const std::string negative = "Valoare negativa pentru numarul de panouri:";
// The bound itself is accepted: with minimum 2, a count of 2 passes and 1 fails.
const std::string below_minimum = "Valoare mai mica decat minimul posibil:";
// Compares with the second input number. Only a count from 4 up breaks the limit of 3, and 4 is
// the one that does so without also exceeding the 4 given.
const std::string above_replace = "Numar de panouri incorect fata de numar de tavik de inlocuit:";

// The first case spells out its screen and result files literally, so the expected text is pinned
// without the helpers the other cases use. The diagnostic lines are expected before failing
// verdicts as well.
INSTANTIATE_TEST_SUITE_P(
    Messages, TavikTest,
    testing::Values(
        EndToEndCase{"correct",
                     "tavik",
                     {"tavik.out", "3"},
                     with_output("12 3\r\n"),
                     "Lungime candidat: 12 Lungime corecta:12\r\n"
                     "Panouri date: 4 Panouri candidat: 3 Panouri sursa:2\r\n"
                     "Test 3 OK! 10 puncte\r\n",
                     0,
                     {{"borderou.rez", "Problema Tavik\r\nTest 3 OK! 10 puncte\r\n"}, {"PUNCTAJ.TXT", "10 3\r\n"}}},
        graded(tavik, "minimum_accepted", with_output("12 2\r\n"), "OK!", 10, diagnostics(12, 12, 4, 2, 2)),
        graded(tavik, "zero_when_minimum_is_zero", with_reference("12 0\r\n", "12 0\r\n"), "OK!", 10,
               diagnostics(12, 12, 4, 0, 0)),
        graded(tavik, "wrong_length", with_output("11 3\r\n"), wrong_length, 0, diagnostics(11, 12, 4, 3, 2)),
        graded(tavik, "above_given", with_output("12 5\r\n"), above_given, 0, diagnostics(12, 12, 4, 5, 2)),
        graded(tavik, "negative", with_output("12 -1\r\n"), negative, 0, diagnostics(12, 12, 4, -1, 2)),
        graded(tavik, "below_minimum", with_output("12 1\r\n"), below_minimum, 0, diagnostics(12, 12, 4, 1, 2)),
        graded(tavik, "above_replace_count", with_output("12 4\r\n"), above_replace, 0, diagnostics(12, 12, 4, 4, 2))),
    CaseName());

// Where two tests hold, the earlier one in the table gives the verdict (the
// messages above already put "negative" before "below minimum").
INSTANTIATE_TEST_SUITE_P(
    Order, TavikTest,
    testing::Values(graded(tavik, "length_before_above_given", with_output("11 5\r\n"), wrong_length, 0,
                           diagnostics(11, 12, 4, 5, 2)),
                    graded(tavik, "above_given_before_negative", with_input("5 3 -2\r\n", "12 -1\r\n"), above_given, 0,
                           diagnostics(12, 12, -2, -1, 2)),
                    graded(tavik, "below_minimum_before_above_replace_count", with_reference("12 5\r\n", "12 4\r\n"),
                           below_minimum, 0, diagnostics(12, 12, 4, 4, 5))),
    CaseName());

// Every value keeps the low 16 bits of what is read, and is compared signed.
INSTANTIATE_TEST_SUITE_P(SixteenBits, TavikTest,
                         testing::Values(graded(tavik, "output_panels", with_output("12 65539\r\n"), "OK!", 10,
                                                diagnostics(12, 12, 4, 3, 2)),
                                         graded(tavik, "output_panels_wrap_negative", with_output("12 65535\r\n"),
                                                negative, 0, diagnostics(12, 12, 4, -1, 2)),
                                         graded(tavik, "output_length", with_output("65548 3\r\n"), "OK!", 10,
                                                diagnostics(12, 12, 4, 3, 2)),
                                         graded(tavik, "reference", with_reference("65548 65538\r\n", "12 2\r\n"),
                                                "OK!", 10, diagnostics(12, 12, 4, 2, 2)),
                                         graded(tavik, "input_limits", with_input("5 65539 65540\r\n", "12 4\r\n"),
                                                above_replace, 0, diagnostics(12, 12, 4, 4, 2))),
                         CaseName());

// Numbers are read across line ends, and one that is missing counts as 0 instead of raising an
// error. Input 5 3 therefore means 0 panels given, and a candidate of 3 is above that. A 0x1A byte
// ends the text, so the 2 behind it is not read.
INSTANTIATE_TEST_SUITE_P(
    Layout, TavikTest,
    testing::Values(graded(tavik, "pairs_on_two_lines",
                           {{"Tavik.in", "5\r\n3\r\n4\r\n"}, {"Tavik.ok", "12\r\n2\r\n"}, {"tavik.out", "12\r\n3\r\n"}},
                           "OK!", 10, diagnostics(12, 12, 4, 3, 2)),
                    graded(tavik, "text_after_the_pair_is_not_read", with_output("\t12\r\n\r\n   3 x\r\nmore\r\n"),
                           "OK!", 10, diagnostics(12, 12, 4, 3, 2)),
                    graded(tavik, "missing_panel_count_reads_as_zero", with_output("12\r\n"), below_minimum, 0,
                           diagnostics(12, 12, 4, 0, 2)),
                    graded(tavik, "input_with_two_numbers", with_input("5 3\r\n", "12 3\r\n"), above_given, 0,
                           diagnostics(12, 12, 0, 3, 2)),
                    // A reference that ends too soon reads 0 where its numbers are missing.
                    graded(tavik, "reference_without_minimum_reads_zero", with_reference("12\r\n", "12 0\r\n"), "OK!",
                           10, diagnostics(12, 12, 4, 0, 0)),
                    graded(tavik, "reference_cut_by_end_mark_reads_zero",
                           with_reference("12\x1A"
                                          " 2\r\n",
                                          "12 0\r\n"),
                           "OK!", 10, diagnostics(12, 12, 4, 0, 0)),
                    graded(tavik, "names_in_other_capitals",
                           {{"TAVIK.IN", input}, {"tavik.ok", reference}, {"TAVIK.OUT", "12 3\r\n"}}, "OK!", 10,
                           diagnostics(12, 12, 4, 3, 2))),
    CaseName());

// No diagnostic lines: the verdict comes before anything is read.
INSTANTIATE_TEST_SUITE_P(Absent, TavikTest,
                         testing::Values(graded(tavik, "blank_output", with_output("  \r\n\t\r\n\r\n"),
                                                "Fisier existent dar GOL:", 0),
                                         graded(tavik, "empty_output", with_output(""), "Fisier existent dar GOL:", 0),
                                         graded(tavik, "text_only_after_end_mark",
                                                with_output("\r\n\x1A"
                                                            "12 3\r\n"),
                                                "Fisier existent dar GOL:", 0),
                                         graded(tavik, "blank_output_before_broken_reference",
                                                with_reference("x 2\r\n", "\r\n"), "Fisier existent dar GOL:", 0)),
                         CaseName());

// A number extends to the next blank, so 3x or 12.0 fails as a whole and is not read as 3 or 12;
// in the layout cases the x stands apart and does no harm. The first input number must be readable
// too, although no diagnostic line shows it.
INSTANTIATE_TEST_SUITE_P(
    Errors, TavikTest,
    testing::Values(failed(tavik, "input_not_a_number", with_input("x 3 4\r\n", "12 3\r\n"), 106),
                    failed(tavik, "input_limit_not_a_number", with_input("5 3 4x\r\n", "12 3\r\n"), 106),
                    failed(tavik, "reference_not_a_number", with_reference("12 two\r\n", "12 3\r\n"), 106),
                    failed(tavik, "output_length_not_a_number", with_output("12.0 3\r\n"), 106),
                    failed(tavik, "output_panels_not_a_number", with_output("12 3x\r\n"), 106)),
    CaseName());

// A directory where the input file should be cannot be read: access denied.
TEST(TavikInput, UnreadableInputEndsInRunTimeError) {
  const std::string directory = make_temporary_directory();
  // Tavik.in is left out because mkdir fails on a name that already exists.
  const Files files = {{"Tavik.ok", reference}, {"tavik.out", "12 3\r\n"}};
  write_files(directory, files);
  // Mode 0755 lets the owner read the directory, so the error comes from its being a directory and
  // not from its permissions. Without it the input would simply be missing, which ends in error 2
  // instead of 5.
  ASSERT_EQ(mkdir((directory + "/Tavik.in").c_str(), 0755), 0);
  const RunOutcome outcome = run_program_in(directory, "tavik", {"tavik.out", "3"});
  // Removed before the comparison, so that a failed expectation cannot leave the folder behind.
  remove_directory(directory);
  expect_outcome(outcome, failed(tavik, "unreadable_input", files, 5));
}

}  // namespace
