#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

const std::string header = "Problema OLMO\r\n";

EndToEndCase graded(const char* name, const std::string& reference, const std::string& output,
                    const std::string& message, int points) {
  const std::string line = "Test 3 " + message + " " + std::to_string(points) + " puncte\r\n";
  return {name,
          {{"olmo.ok", reference}, {"olmo.out", output}},
          line,
          0,
          {{"borderou.rez", header + line}, {"PUNCTAJ.TXT", std::to_string(points) + " 3\r\n"}}};
}

const std::string example = "ab xo\r\ncd\r\n";
const std::string penalty = "Caracter X sau O";
const std::string wrong = "Mesaj decodificat eronat";
const std::string too_long = "Fisier de iesire prea lung";
const std::string too_short = "Fisier de iesire prea scurt";

// Fifteen x and o bytes over three lines, so that up to fifteen can be upper case.
const std::string many = "xxxxx\r\nooooo\r\nxoxox\r\n";

const std::string a255(255, 'a');

class OlmoTest : public testing::TestWithParam<EndToEndCase> {};

TEST_P(OlmoTest, GradesAsAHarnessSeesIt) { expect_run("olmo", GetParam(), {"olmo.out", "3"}); }

INSTANTIATE_TEST_SUITE_P(
    Lines, OlmoTest,
    testing::Values(
        graded("matching_lines", example, example, "OK!", 10),
        graded("last_line_without_line_end", example, "ab xo\r\ncd", "OK!", 10),
        graded("differing_line", example, "ab xo\r\nce\r\n", wrong, 0),
        graded("extra_line", example, example + "ef\r\n", too_long, 0),
        graded("missing_line", example, "ab xo\r\n", too_short, 0),
        graded("indentation_and_empty_lines", example, "\r\n   ab xo\r\n\r\n\r\n\tcd\r\n\r\n  ", "OK!", 10),
        graded("indented_reference", "\r\n  ab xo\r\n\r\ncd", example, "OK!", 10),
        // Blanks at the end of a line are part of it.
        graded("trailing_space", example, "ab xo \r\ncd\r\n", wrong, 0),
        graded("trailing_space_in_the_reference", "ab xo \r\ncd\r\n", example, wrong, 0),
        // A byte comparison, not a C-string one: the NUL does not end the line.
        graded("bytes_after_a_nul", std::string("a\0b\r\n", 5), std::string("a\0c\r\n", 5), wrong, 0),
        graded("empty_files", "", "", "OK!", 10),
        graded("blank_files", "  \r\n\r\n", "\t\r\n \r\n", "OK!", 10),
        graded("empty_output", example, "", too_short, 0),
        graded("empty_reference", "", example, too_long, 0),
        graded("nothing_read_after_the_end_mark", example, example + "\x1A" "ef\r\n", "OK!", 10),
        // LF is a blank byte inside a line, kept in the line read.
        graded("lf_alone_on_both_sides", "ab xo\ncd\n", "ab xo\ncd\n", "OK!", 10),
        graded("lf_alone_against_cr_lf", example, "ab xo\ncd\n", wrong, 0)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    LongLines, OlmoTest,
    testing::Values(graded("lines_differing_only_after_byte_255", a255 + "b\r\ncd\r\n", a255 + "c\r\ncd\r\n", "OK!", 10),
                    graded("line_cut_to_the_reference_length", a255 + "\r\ncd\r\n", a255 + std::string(45, 'z') + "\r\ncd\r\n",
                           "OK!", 10),
                    graded("differing_at_byte_255", a255.substr(1) + "b\r\n", a255.substr(1) + "c\r\n", wrong, 0),
                    graded("x_beyond_byte_255_costs_nothing", a255 + "\r\n", a255 + "X\r\n", "OK!", 10)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Penalties, OlmoTest,
    testing::Values(
        graded("one_x", example, "ab Xo\r\ncd\r\n", penalty, 9),
        graded("x_and_o", example, "ab XO\r\ncd\r\n", penalty, 8),
        graded("penalties_add_up_over_lines", many, "XxXxx\r\nooooo\r\nxoxoX\r\n", penalty, 7),
        graded("nine", many, "XXXXX\r\nOOOOo\r\nxoxox\r\n", penalty, 1),
        graded("ten", many, "XXXXX\r\nOOOOO\r\nxoxox\r\n", penalty, 0),
        // Below 0 the points stay 0: they never wrap to 255.
        graded("eleven", many, "XXXXX\r\nOOOOO\r\nXoxox\r\n", penalty, 0),
        graded("fifteen", many, "XXXXX\r\nOOOOO\r\nXOXOX\r\n", penalty, 0),
        graded("two_hundred_fifty_five", std::string(255, 'x'), std::string(255, 'X'), penalty, 0),
        graded("lower_case_costs_nothing", "xoxo\r\n", "xoxo\r\n", "OK!", 10),
        graded("other_upper_case_letters_stay", example, "AB XO\r\ncd\r\n", wrong, 0),
        // The contestant's X becomes x before the comparison, so it never equals an X.
        graded("upper_case_in_the_reference_never_matches", "aX\r\n", "aX\r\n", wrong, 0),
        graded("differing_line_after_penalties", example, "ab Xo\r\nce\r\n", wrong, 0),
        graded("extra_line_after_penalties", example, "ab XO\r\ncd\r\nef\r\n", too_long, 0),
        graded("missing_line_after_penalties", example, "ab XO\r\n", too_short, 0)),
    CaseName());

// Lines alike in both files are passed many at a time; what follows such a run
// must be graded as if every line had been read one by one.
std::string repeated(const std::string& text, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += text;
  return bytes;
}

const std::string alike = repeated("abcdefgh\r\n", 40);
const std::string blank_lines = repeated("\r\n", 100);
const std::string long_lines = repeated(a255 + "zz\r\n", 3);

INSTANTIATE_TEST_SUITE_P(
    AfterLinesAlike, OlmoTest,
    testing::Values(
        graded("penalty_after_lines_alike", alike + "xo\r\n", alike + "XO\r\n", penalty, 8),
        graded("upper_case_in_both_amid_lines_alike", alike + "aX\r\n" + alike, alike + "aX\r\n" + alike, wrong, 0),
        graded("differing_end_of_a_line_after_lines_alike", alike + repeated("q", 70) + "a\r\n",
               alike + repeated("q", 70) + "b\r\n", wrong, 0),
        graded("extra_line_after_lines_alike", alike, alike + "ef\r\n", too_long, 0),
        graded("end_mark_amid_lines_alike", alike + "\x1A" + alike + "ef\r\n", alike + "\x1A" + alike, "OK!", 10),
        // The LF after a CR is a blank byte: with or without it the lines are the same.
        graded("cr_alone_against_cr_lf", alike + "ef\r\n", repeated("abcdefgh\r", 40) + "ef\r", "OK!", 10),
        graded("indented_output_after_lines_alike", alike + "ef\r\n" + alike, alike + "  ef\r\n" + alike, "OK!", 10),
        graded("blank_lines_alike_then_too_short", blank_lines + "ab\r\n", blank_lines, too_short, 0),
        graded("long_lines_alike_then_a_penalty", long_lines + "xo\r\n", long_lines + "Xo\r\n", penalty, 9),
        graded("long_lines_differing_after_byte_255", long_lines + a255 + "b\r\n" + alike,
               long_lines + a255 + "c\r\n" + alike, "OK!", 10)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    MissingFiles, OlmoTest,
    testing::Values(EndToEndCase{"output_missing",
                                 {{"olmo.ok", example}},
                                 "Test 3 Fisier de iesire absent 0 puncte\r\n",
                                 0,
                                 {{"borderou.rez", header + "Test 3 Fisier de iesire absent 0 puncte\r\n"},
                                  {"PUNCTAJ.TXT", "0 3\r\n"}}},
                    EndToEndCase{"reference_missing", {{"olmo.out", example}}, error_report(2), 2, {}}),
    CaseName());

}  // namespace
