/*
 * Runs the zarpa checker on matrices and compares its verdict with the expected message and
 * points, or with an error number. Zarpa.in declares the size, Zarpa.ok holds the reference values
 * as a plain sequence, and zarpa.out is the matrix to be graded, whose line ends do count. The
 * helpers build these three files, the tables vary one or more of them, and expect_run() plays
 * each row. The rows also pin which finding wins when an output has several faults.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "end_to_end.h"

namespace {

const CheckerProgram& zarpa = checker_program("zarpa");

// The example: three columns, two rows, the values 1 to 6.
Files example(const std::string& output) {
  // Zarpa.in gives the columns before the rows, so 3 2 declares two lines of three values. The
  // reference is fixed here; cases that need another input or reference replace it through with().
  return {{"Zarpa.in", "3 2\r\n"}, {"Zarpa.ok", "1 2 3\r\n4 5 6\r\n"}, {"zarpa.out", output}};
}

// A square matrix of `size` rows holding 1, 2, 3, ... in row order, one row per line.
std::string square(int size) {
  std::string text;
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      // Counts on across rows: with size 50, row 1 column 0 gives 51 and the last cell gives 2500,
      // so no two cells hold the same value.
      text += std::to_string(row * size + column + 1);
      // The line end takes the place of the blank after the last column, so text appended to the
      // result starts a new line.
      text += column + 1 < size ? " " : "\r\n";
    }
  }
  return text;
}

// Leaves out the line end, so that a case can append one more value to the same line: fifty values
// and then " 0" make a column 51. Text without a CR comes back whole, because substr() cuts a
// count of npos at the end.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\r')); }

// The largest size the checker accepts, with a full reference; only the output varies.
Files fifty_by_fifty(const std::string& output) {
  return {{"Zarpa.in", "50 50\r\n"}, {"Zarpa.ok", square(50)}, {"zarpa.out", output}};
}

// Cases append the line, " coloana ", the column and " : ". Both positions count from 1: a 9 in
// place of the 5 in the example gives "2 coloana 2 : ".
const std::string difference = "Valoare incorecta pe linia ";
// Expected when the output ends before the declared number of lines, an empty output included. An
// extra line holding a value gives the difference message instead, since its first value has no
// cell to match.
const std::string lines = "Numar de linii incorecte pentru matrice:";
// Expected when the last line is too short. A short earlier line passes if its values match: 1 2
// above 4 5 6 is graded OK.
const std::string columns = "Numar de coloane incorecte pentru matrice:";

class ZarpaTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(ZarpaTest, GradesAsAHarnessSeesIt) { expect_run(GetParam()); }

// Values are compared cell by cell as the output is read, and the first difference ends the run.
// That is why 1 9 x reports column 2 and not error 106: the x is never reached. The line and
// column counts matter only when no value differs, as with 1 2 3 alone, which matches as far as it
// goes but lacks a line.
INSTANTIATE_TEST_SUITE_P(
    Walk, ZarpaTest,
    testing::Values(
        graded(zarpa, "correct", example("1 2 3\r\n4 5 6\r\n"), "OK!", 10),
        graded(zarpa, "reference_layout_does_not_matter",
               with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.ok", "1\r\n2 3 4\r\n\r\n   5\r\n6"}}), "OK!", 10),
        graded(zarpa, "last_line_without_line_end", example("1 2 3\r\n4 5 6"), "OK!", 10),
        // The message ends with a space, so two spaces stand before the points.
        graded(zarpa, "differing_value", example("1 2 3\r\n4 9 6\r\n"), difference + "2 coloana 2 : ", 0),
        graded(zarpa, "first_difference_wins", example("1 9 3\r\n4 9 6\r\n"), difference + "1 coloana 2 : ", 0),
        graded(zarpa, "walk_stops_before_a_bad_token", example("1 9 x\r\n"), difference + "1 coloana 2 : ", 0),
        graded(zarpa, "fewer_lines", example("1 2 3\r\n"), lines, 0),
        graded(zarpa, "fewer_columns_on_the_last_line", example("1 2 3\r\n4 5\r\n"), columns, 0),
        graded(zarpa, "only_the_last_line_count_is_compared", example("1 2\r\n4 5 6\r\n"), "OK!", 10),
        graded(zarpa, "blank_lines_and_indentation_skipped", example("\r\n  1 2 3\r\n\r\n\r\n\t4  5 6  \r\n\r\n"),
               "OK!", 10),
        graded(zarpa, "empty_output", example(""), lines, 0),
        graded(zarpa, "blank_output", example("  \r\n\r\n\t"), lines, 0),
        graded(zarpa, "nothing_read_after_the_end_mark",
               example("1 2 3\r\n4 5 6\r\n\x1A"
                       "7 8 9\r\n"),
               "OK!", 10),
        // A reference that ends too soon reads 0 where its values are missing.
        graded(zarpa, "reference_five_of_six_values_reads_zero",
               with(example("1 2 3\r\n4 5 0\r\n"), {{"Zarpa.ok", "1 2 3\r\n4 5\r\n"}}), "OK!", 10),
        graded(zarpa, "reference_longer_than_the_matrix",
               with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.ok", "1 2 3\r\n4 5 6\r\n7\r\n"}}),
               "Fisier de iesire prea scurt: ", 0),
        // LF is a blank byte inside a line, not a line end.
        graded(zarpa, "lines_ended_by_lf_alone_read_as_one", example("1 2 3\n4 5 6\n"),
               difference + "1 coloana 4 : ", 0)),
    CaseName());

// A bad token in any of the three files ends the run in error 106. In the output row the five
// values before six match the reference, so the walk does reach the bad token.
INSTANTIATE_TEST_SUITE_P(
    MissingFilesAndTokens, ZarpaTest,
    testing::Values(failed(zarpa, "input_not_a_number",
                           with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.in", "3 two\r\n"}}), 106),
                    failed(zarpa, "reference_not_a_number",
                           with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.ok", "1 2 3\r\n4 five 6\r\n"}}), 106),
                    failed(zarpa, "output_not_a_number", example("1 2 3\r\n4 5 six\r\n"), 106)),
    CaseName());

// Each size is cut to its low 16 bits and then held to a limit of 50. So 65539 65538 acts as 3 2,
// because 65539 is 65536 + 3, while 65587 is 65536 + 51 and ends in error 201. A count of 0 or -1
// is accepted and leaves no cell, so any value in the output is then a difference. In the row with
// 51 rows, the reference x would give 106 if it were read before the check.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ZarpaTest,
    // Values with no cell in the declared matrix are 0 here, the value an
    // unfilled cell would hold: they must still differ.
    testing::Values(
        graded(zarpa, "fifty_by_fifty", fifty_by_fifty(square(50)), "OK!", 10),
        graded(zarpa, "fifty_by_fifty_with_a_fifty_first_line", fifty_by_fifty(square(50) + "0\r\n"),
               difference + "51 coloana 1 : ", 0),
        graded(zarpa, "fifty_by_fifty_with_a_fifty_first_column", fifty_by_fifty(first_line(square(50)) + " 0\r\n"),
               difference + "1 coloana 51 : ", 0),
        failed(zarpa, "fifty_one_columns",
               {{"Zarpa.in", "51 50\r\n"}, {"Zarpa.ok", square(51)}, {"zarpa.out", square(51)}}, 201),
        // The sizes are checked before the reference is read.
        failed(zarpa, "fifty_one_rows", {{"Zarpa.in", "50 51\r\n"}, {"Zarpa.ok", "x"}, {"zarpa.out", square(50)}}, 201),
        graded(zarpa, "sizes_keep_their_low_16_bits",
               with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.in", "65539 65538\r\n"}}), "OK!", 10),
        failed(zarpa, "size_of_51_after_16_bits", with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.in", "65587 2\r\n"}}),
               201),
        graded(zarpa, "negative_column_count_leaves_no_cell",
               with(example("1 2 3\r\n4 5 6\r\n"), {{"Zarpa.in", "-1 2\r\n"}}), difference + "1 coloana 1 : ", 0),
        graded(zarpa, "value_beyond_the_declared_columns", example("1 2 3 0\r\n4 5 6\r\n"),
               difference + "1 coloana 4 : ", 0),
        graded(zarpa, "value_on_a_line_beyond_the_declared_rows", example("1 2 3\r\n4 5 6\r\n0\r\n"),
               difference + "3 coloana 1 : ", 0),
        graded(zarpa, "no_rows_and_no_output_line", {{"Zarpa.in", "3 0\r\n"}, {"Zarpa.ok", ""}, {"zarpa.out", "\r\n"}},
               "OK!", 10),
        graded(zarpa, "no_rows_but_reference_values",
               {{"Zarpa.in", "3 0\r\n"}, {"Zarpa.ok", "1 2 3\r\n"}, {"zarpa.out", ""}},
               "Fisier de iesire prea scurt: ", 0),
        graded(zarpa, "no_rows_but_an_output_line", {{"Zarpa.in", "3 0\r\n"}, {"Zarpa.ok", ""}, {"zarpa.out", "0\r\n"}},
               difference + "1 coloana 1 : ", 0)),
    CaseName());

// Matrix values are compared on 16 bits, not on 32 as in vilmak. 65537 is 65536 + 1 and equals 1,
// -1 equals 65535, and -32768 equals 32768, while 65536 leaves 0 and differs from 1. Numbers with
// a $ are hexadecimal, so $10 matches 16.
INSTANTIATE_TEST_SUITE_P(
    Values, ZarpaTest,
    testing::Values(
        graded(zarpa, "values_keep_their_low_16_bits",
               {{"Zarpa.in", "1 1\r\n"}, {"Zarpa.ok", "65537\r\n"}, {"zarpa.out", "1\r\n"}}, "OK!", 10),
        graded(zarpa, "negative_and_hexadecimal_values",
               {{"Zarpa.in", "3 1\r\n"}, {"Zarpa.ok", "-1 $10 -32768\r\n"}, {"zarpa.out", "65535 16 32768\r\n"}}, "OK!",
               10),
        graded(zarpa, "low_16_bits_differ",
               {{"Zarpa.in", "1 1\r\n"}, {"Zarpa.ok", "65536\r\n"}, {"zarpa.out", "1\r\n"}},
               difference + "1 coloana 1 : ", 0)),
    CaseName());

}  // namespace
