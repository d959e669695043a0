/*
 * Runs the vilmak checker on small sets of files and compares what it does with what a harness
 * expects. A set holds a reference count in Vilmak.ok and the count to be graded in vilmak.out.
 * The tables pair such sets with a message and points, or with an error number, and the one
 * parameterized test hands each row to expect_run(). Together the rows pin an order: a blank
 * output is reported first, then the numbers are read, then they are compared.
 */
#include <gtest/gtest.h>

#include "end_to_end.h"

namespace {

// The fixture adds no state, so a new case needs only a row in a table. The instantiations below
// share it, and each needs its own prefix.
class VilmakTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(VilmakTest, GradesAsAHarnessSeesIt) { expect_run(GetParam()); }

// Must stay above header, which is copied from it: objects at namespace scope are initialized from
// top to bottom.
const CheckerProgram& vilmak = checker_program("vilmak");
const std::string header = vilmak.header;
// Expected when both numbers are read but differ. Two cases probe the width of the comparison
// against 17: 65553 is 65536 + 17, equal in the low 16 bits, and -2147483631 is 17 - 2^31, equal
// in all but the top bit.
const std::string wrong = "Valoare gresita pentru numar de dreptunghiuri";

// The reference comes first and the graded output second. Both are strings, so swapped arguments
// would still compile and quietly test the other file.
Files answer(const std::string& reference, const std::string& output) {
  return {{"Vilmak.ok", reference}, {"vilmak.out", output}};
}

// These two rows spell out the command line, the screen, the exit status and both result files
// instead of using graded(). A wrong answer still exits with 0, and PUNCTAJ.TXT holds the points
// before the test number: 10 3 for a correct test 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, VilmakTest,
    testing::Values(EndToEndCase{"correct",
                                 "vilmak",
                                 {"vilmak.out", "3"},
                                 {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "17\r\n"}},
                                 "Test 3 OK! 10 puncte\r\n",
                                 0,
                                 {{"borderou.rez", header + "Test 3 OK! 10 puncte\r\n"}, {"PUNCTAJ.TXT", "10 3\r\n"}}},
                    EndToEndCase{
                        "wrong",
                        "vilmak",
                        {"vilmak.out", "3"},
                        {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "18\r\n"}},
                        "Test 3 Valoare gresita pentru numar de dreptunghiuri 0 puncte\r\n",
                        0,
                        {{"borderou.rez", header + "Test 3 Valoare gresita pentru numar de dreptunghiuri 0 puncte\r\n"},
                         {"PUNCTAJ.TXT", "0 3\r\n"}}}),
    CaseName());

// Only the first number of each file is read.
INSTANTIATE_TEST_SUITE_P(
    FirstNumber, VilmakTest,
    testing::Values(graded(vilmak, "other_text_after", answer("17\r\n", "17 rectangles\r\nand more x\r\n"), "OK!", 10),
                    graded(vilmak, "other_number_after", answer("17 5\r\n", "17\r\n18\r\n"), "OK!", 10),
                    graded(vilmak, "end_mark_ends_the_number",
                           answer("17\r\n",
                                  "17\x1A"
                                  "99"),
                           "OK!", 10),
                    graded(vilmak, "after_blank_lines", answer("17\r\n", "\r\n\r\n\t  17"), "OK!", 10),
                    // A reference with no number reads 0.
                    graded(vilmak, "empty_reference_reads_zero", answer("", "0\r\n"), "OK!", 10),
                    graded(vilmak, "blank_reference_reads_zero", answer(" \r\n\x1A" "17\r\n", "17\r\n"), wrong, 0)),
    CaseName());

// The counts are compared on all 32 bits, in any of the number forms.
INSTANTIATE_TEST_SUITE_P(
    Values, VilmakTest,
    testing::Values(graded(vilmak, "large", answer("100000\r\n", "100000\r\n"), "OK!", 10),
                    graded(vilmak, "differs_above_16_bits", answer("17\r\n", "65553\r\n"), wrong, 0),
                    graded(vilmak, "differs_in_top_bit", answer("17\r\n", "-2147483631\r\n"), wrong, 0),
                    graded(vilmak, "negative", answer("-5\r\n", "-5\r\n"), "OK!", 10),
                    graded(vilmak, "sign_matters", answer("5\r\n", "-5\r\n"), wrong, 0),
                    graded(vilmak, "hexadecimal", answer("17\r\n", "$11\r\n"), "OK!", 10),
                    graded(vilmak, "negative_hexadecimal", answer("-17\r\n", "-$11\r\n"), "OK!", 10),
                    graded(vilmak, "hexadecimal_all_ones_is_minus_one", answer("-1\r\n", "$FFFFFFFF\r\n"), "OK!", 10),
                    graded(vilmak, "leading_zeros_and_plus", answer("17\r\n", "+00017\r\n"), "OK!", 10),
                    graded(vilmak, "reference_without_number_expects_zero", answer("\r\n  \r\n", "0\r\n"), "OK!", 10),
                    graded(vilmak, "reference_without_number_rejects_others", answer("", "17\r\n"), wrong, 0)),
    CaseName());

// A blank output gets its own message, unlike a blank reference, which reads 0. In the last row
// the reference x would end the run in error 106 if it were read first.
INSTANTIATE_TEST_SUITE_P(
    Absent, VilmakTest,
    testing::Values(graded(vilmak, "blank_output", answer("17\r\n", "  \r\n\t\r\n\r\n"), "Fisier existent dar GOL", 0),
                    graded(vilmak, "empty_output", answer("17\r\n", ""), "Fisier existent dar GOL", 0),
                    // The output's emptiness is tested before the reference is read.
                    graded(vilmak, "blank_output_before_broken_reference", answer("x\r\n", "\r\n"),
                           "Fisier existent dar GOL", 0)),
    CaseName());

// A number must fill its whole token: 17x fails, while 17 followed by a blank and text is graded.
// 2147483648 is one past the largest signed 32-bit value and fails in decimal, although $FFFFFFFF
// is accepted as -1.
INSTANTIATE_TEST_SUITE_P(
    Errors, VilmakTest,
    testing::Values(
        failed(vilmak, "output_not_a_number", answer("17\r\n", "17x\r\n"), 106),
        failed(vilmak, "output_number_too_large", answer("17\r\n", "2147483648\r\n"), 106),
        // 2^64 + 17: no accumulator may wrap to 17 on the way.
        failed(vilmak, "output_number_past_64_bits", answer("17\r\n", "18446744073709551633\r\n"), 106),
        failed(vilmak, "reference_not_a_number", answer("17x\r\n", "17\r\n"), 106)),
    CaseName());

}  // namespace
