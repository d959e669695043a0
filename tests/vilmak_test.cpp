#include <gtest/gtest.h>

#include "harness.h"

namespace {

class VilmakTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(VilmakTest, GradesAsAHarnessSeesIt) { expect_run("vilmak", GetParam(), {"vilmak.out", "3"}); }

const std::string header = "Problema VilmaK\r\n";
const std::string wrong = "Valoare gresita pentru numar de dreptunghiuri";

Files answer(const std::string& reference, const std::string& output) {
  return {{"Vilmak.ok", reference}, {"vilmak.out", output}};
}

// A run that ends in a verdict for test 3, on the screen, the score sheet and the tally.
EndToEndCase graded(const char* name, Files files, int points, const std::string& message) {
  const std::string line = "Test 3 " + message + " " + std::to_string(points) + " puncte\r\n";
  return {name, std::move(files), line, 0,
          {{"borderou.rez", header + line}, {"PUNCTAJ.TXT", std::to_string(points) + " 3\r\n"}}};
}

// A token that is not a number: the result files are opened, then get no line.
EndToEndCase not_a_number(const char* name, Files files) {
  return {name, std::move(files), error_report(106), 106, {{"borderou.rez", header}, {"PUNCTAJ.TXT", ""}}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VilmakTest,
    testing::Values(
        EndToEndCase{"correct",
                     {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "17\r\n"}},
                     "Test 3 OK! 10 puncte\r\n",
                     0,
                     {{"borderou.rez", header + "Test 3 OK! 10 puncte\r\n"}, {"PUNCTAJ.TXT", "10 3\r\n"}}},
        EndToEndCase{"wrong",
                     {{"Vilmak.ok", "17\r\n"}, {"vilmak.out", "18\r\n"}},
                     "Test 3 Valoare gresita pentru numar de dreptunghiuri 0 puncte\r\n",
                     0,
                     {{"borderou.rez", header + "Test 3 Valoare gresita pentru numar de dreptunghiuri 0 puncte\r\n"},
                      {"PUNCTAJ.TXT", "0 3\r\n"}}}),
    CaseName());

// Only the first number of each file is read.
INSTANTIATE_TEST_SUITE_P(
    FirstNumber, VilmakTest,
    testing::Values(graded("other_text_after", answer("17\r\n", "17 rectangles\r\nand more x\r\n"), 10, "OK!"),
                    graded("other_number_after", answer("17 5\r\n", "17\r\n18\r\n"), 10, "OK!"),
                    graded("end_mark_ends_the_number", answer("17\r\n", "17\x1A"
                                                                        "99"),
                           10, "OK!"),
                    graded("after_blank_lines", answer("17\r\n", "\r\n\r\n\t  17"), 10, "OK!")),
    CaseName());

// The counts are compared on all 32 bits, in any of the number forms.
INSTANTIATE_TEST_SUITE_P(
    Values, VilmakTest,
    testing::Values(graded("large", answer("100000\r\n", "100000\r\n"), 10, "OK!"),
                    graded("differs_above_16_bits", answer("17\r\n", "65553\r\n"), 0, wrong),
                    graded("differs_in_top_bit", answer("17\r\n", "-2147483631\r\n"), 0, wrong),
                    graded("negative", answer("-5\r\n", "-5\r\n"), 10, "OK!"),
                    graded("sign_matters", answer("5\r\n", "-5\r\n"), 0, wrong),
                    graded("hexadecimal", answer("17\r\n", "$11\r\n"), 10, "OK!"),
                    graded("negative_hexadecimal", answer("-17\r\n", "-$11\r\n"), 10, "OK!"),
                    graded("hexadecimal_all_ones_is_minus_one", answer("-1\r\n", "$FFFFFFFF\r\n"), 10, "OK!"),
                    graded("leading_zeros_and_plus", answer("17\r\n", "+00017\r\n"), 10, "OK!"),
                    graded("reference_without_number_expects_zero", answer("\r\n  \r\n", "0\r\n"), 10, "OK!"),
                    graded("reference_without_number_rejects_others", answer("", "17\r\n"), 0, wrong)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Absent, VilmakTest,
    testing::Values(graded("blank_output", answer("17\r\n", "  \r\n\t\r\n\r\n"), 0, "Fisier existent dar GOL"),
                    graded("empty_output", answer("17\r\n", ""), 0, "Fisier existent dar GOL"),
                    // The output's emptiness is tested before the reference is read.
                    graded("blank_output_before_broken_reference", answer("x\r\n", "\r\n"), 0,
                           "Fisier existent dar GOL"),
                    graded("missing_output", {{"Vilmak.ok", "17\r\n"}}, 0, "Fisier de iesire absent")),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Errors, VilmakTest,
    testing::Values(not_a_number("output_not_a_number", answer("17\r\n", "17x\r\n")),
                    not_a_number("output_number_too_large", answer("17\r\n", "2147483648\r\n")),
                    not_a_number("reference_not_a_number", answer("17x\r\n", "17\r\n")),
                    // The reference is opened before the result files.
                    EndToEndCase{"missing_reference", {{"vilmak.out", "17\r\n"}}, error_report(2), 2, {}}),
    CaseName());

}  // namespace
