#include <gtest/gtest.h>

#include <string>

#include "end_to_end.h"

namespace {

const CheckerProgram& olmo = checker_program("olmo");

Files answer(const std::string& reference, const std::string& output) {
  return {{"olmo.ok", reference}, {"olmo.out", output}};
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

TEST_P(OlmoTest, GradesAsAHarnessSeesIt) { expect_run(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Lines, OlmoTest,
    testing::Values(graded(olmo, "matching_lines", answer(example, example), "OK!", 10),
                    graded(olmo, "last_line_without_line_end", answer(example, "ab xo\r\ncd"), "OK!", 10),
                    graded(olmo, "differing_line", answer(example, "ab xo\r\nce\r\n"), wrong, 0),
                    graded(olmo, "extra_line", answer(example, example + "ef\r\n"), too_long, 0),
                    graded(olmo, "missing_line", answer(example, "ab xo\r\n"), too_short, 0),
                    graded(olmo, "indentation_and_empty_lines",
                           answer(example, "\r\n   ab xo\r\n\r\n\r\n\tcd\r\n\r\n  "), "OK!", 10),
                    graded(olmo, "indented_reference", answer("\r\n  ab xo\r\n\r\ncd", example), "OK!", 10),
                    // Blanks at the end of a line are part of it.
                    graded(olmo, "trailing_space", answer(example, "ab xo \r\ncd\r\n"), wrong, 0),
                    graded(olmo, "trailing_space_in_the_reference", answer("ab xo \r\ncd\r\n", example), wrong, 0),
                    // A byte comparison, not a C-string one: the NUL does not end the line.
                    graded(olmo, "bytes_after_a_nul", answer(std::string("a\0b\r\n", 5), std::string("a\0c\r\n", 5)),
                           wrong, 0),
                    graded(olmo, "empty_files", answer("", ""), "OK!", 10),
                    graded(olmo, "blank_files", answer("  \r\n\r\n", "\t\r\n \r\n"), "OK!", 10),
                    graded(olmo, "empty_output", answer(example, ""), too_short, 0),
                    graded(olmo, "empty_reference", answer("", example), too_long, 0),
                    graded(olmo, "nothing_read_after_the_end_mark",
                           answer(example, example + "\x1A"
                                                     "ef\r\n"),
                           "OK!", 10),
                    // LF is a blank byte inside a line, kept in the line read.
                    graded(olmo, "lf_alone_on_both_sides", answer("ab xo\ncd\n", "ab xo\ncd\n"), "OK!", 10),
                    graded(olmo, "lf_alone_against_cr_lf", answer(example, "ab xo\ncd\n"), wrong, 0)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    LongLines, OlmoTest,
    testing::Values(graded(olmo, "lines_differing_only_after_byte_255",
                           answer(a255 + "b\r\ncd\r\n", a255 + "c\r\ncd\r\n"), "OK!", 10),
                    graded(olmo, "line_cut_to_the_reference_length",
                           answer(a255 + "\r\ncd\r\n", a255 + std::string(45, 'z') + "\r\ncd\r\n"), "OK!", 10),
                    graded(olmo, "differing_at_byte_255", answer(a255.substr(1) + "b\r\n", a255.substr(1) + "c\r\n"),
                           wrong, 0),
                    graded(olmo, "x_beyond_byte_255_costs_nothing", answer(a255 + "\r\n", a255 + "X\r\n"), "OK!", 10)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Penalties, OlmoTest,
    testing::Values(
        graded(olmo, "one_x", answer(example, "ab Xo\r\ncd\r\n"), penalty, 9),
        graded(olmo, "x_and_o", answer(example, "ab XO\r\ncd\r\n"), penalty, 8),
        graded(olmo, "penalties_add_up_over_lines", answer(many, "XxXxx\r\nooooo\r\nxoxoX\r\n"), penalty, 7),
        graded(olmo, "nine", answer(many, "XXXXX\r\nOOOOo\r\nxoxox\r\n"), penalty, 1),
        graded(olmo, "ten", answer(many, "XXXXX\r\nOOOOO\r\nxoxox\r\n"), penalty, 0),
        // Below 0 the points stay 0: they never wrap to 255.
        graded(olmo, "eleven", answer(many, "XXXXX\r\nOOOOO\r\nXoxox\r\n"), penalty, 0),
        graded(olmo, "fifteen", answer(many, "XXXXX\r\nOOOOO\r\nXOXOX\r\n"), penalty, 0),
        graded(olmo, "two_hundred_fifty_five", answer(std::string(255, 'x'), std::string(255, 'X')), penalty, 0),
        graded(olmo, "lower_case_costs_nothing", answer("xoxo\r\n", "xoxo\r\n"), "OK!", 10),
        graded(olmo, "other_upper_case_letters_stay", answer(example, "AB XO\r\ncd\r\n"), wrong, 0),
        // The contestant's X becomes x before the comparison, so it never equals an X.
        graded(olmo, "upper_case_in_the_reference_never_matches", answer("aX\r\n", "aX\r\n"), wrong, 0),
        graded(olmo, "differing_line_after_penalties", answer(example, "ab Xo\r\nce\r\n"), wrong, 0),
        graded(olmo, "extra_line_after_penalties", answer(example, "ab XO\r\ncd\r\nef\r\n"), too_long, 0),
        graded(olmo, "missing_line_after_penalties", answer(example, "ab XO\r\n"), too_short, 0)),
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
        graded(olmo, "penalty_after_lines_alike", answer(alike + "xo\r\n", alike + "XO\r\n"), penalty, 8),
        graded(olmo, "upper_case_in_both_amid_lines_alike", answer(alike + "aX\r\n" + alike, alike + "aX\r\n" + alike), wrong, 0),
        graded(olmo, "differing_end_of_a_line_after_lines_alike", answer(alike + repeated("q", 70) + "a\r\n", alike + repeated("q", 70) + "b\r\n"), wrong, 0),
        graded(olmo, "extra_line_after_lines_alike", answer(alike, alike + "ef\r\n"), too_long, 0),
        graded(olmo, "end_mark_amid_lines_alike", answer(alike + "\x1A" + alike + "ef\r\n", alike + "\x1A" + alike), "OK!", 10),
        // The LF after a CR is a blank byte: with or without it the lines are the same.
        graded(olmo, "cr_alone_against_cr_lf", answer(alike + "ef\r\n", repeated("abcdefgh\r", 40) + "ef\r"), "OK!", 10),
        graded(olmo, "indented_output_after_lines_alike", answer(alike + "ef\r\n" + alike, alike + "  ef\r\n" + alike), "OK!", 10),
        graded(olmo, "blank_lines_alike_then_too_short", answer(blank_lines + "ab\r\n", blank_lines), too_short, 0),
        graded(olmo, "long_lines_alike_then_a_penalty", answer(long_lines + "xo\r\n", long_lines + "Xo\r\n"), penalty, 9),
        graded(olmo, "long_lines_differing_after_byte_255", answer(long_lines + a255 + "b\r\n" + alike, long_lines + a255 + "c\r\n" + alike), "OK!", 10)),
    CaseName());

// Lines that differ only in the case of X and O pass many at a time too, and
// cost what they cost read one by one: within a line's first 255 bytes, which
// begin at its text, and never below 0 points.
const std::string a254(254, 'a');
const std::string penalised_alike = repeated("abXdefOh\r\n", 40);
const std::string lowered_alike = repeated("abxdefoh\r\n", 40);

INSTANTIATE_TEST_SUITE_P(
    PenaltiesAmidLinesAlike, OlmoTest,
    testing::Values(
        graded(olmo, "nine_amid_lines_alike", answer(alike + repeated("ax\r\n", 9) + alike, alike + repeated("aX\r\n", 9) + alike), penalty, 1),
        graded(olmo, "ten_amid_lines_alike", answer(alike + repeated("ax\r\n", 10) + alike, alike + repeated("aX\r\n", 10) + alike), penalty, 0),
        graded(olmo, "eighty_on_every_line", answer(lowered_alike, penalised_alike), penalty, 0),
        graded(olmo, "penalised_lines_then_a_differing_one", answer(lowered_alike + "ab\r\n", penalised_alike + "ac\r\n"), wrong, 0),
        graded(olmo, "penalised_lines_then_too_short", answer(lowered_alike + "ab\r\n", penalised_alike), too_short, 0),
        graded(olmo, "x_at_byte_255_amid_lines_alike", answer(alike + a254 + "x\r\n" + alike, alike + a254 + "X\r\n" + alike), penalty, 9),
        graded(olmo, "x_at_byte_256_amid_lines_alike", answer(alike + a255 + "x\r\n" + alike, alike + a255 + "X\r\n" + alike), "OK!", 10),
        graded(olmo, "x_past_a_long_line_amid_lines_alike", answer(alike + a255 + a255 + "x\r\n" + alike, alike + a255 + a255 + "X\r\n" + alike), "OK!", 10),
        // The indentation is not part of the line: its X is still its 255th byte.
        graded(olmo, "indented_x_at_byte_255_amid_lines_alike", answer(alike + "   " + a254 + "x\r\n" + alike, alike + "   " + a254 + "X\r\n" + alike), penalty, 9),
        graded(olmo, "indented_x_at_byte_256_amid_lines_alike", answer(alike + "   " + a255 + "x\r\n" + alike, alike + "   " + a255 + "X\r\n" + alike), "OK!", 10)),
    CaseName());

// Once the score is 0 a letter costs nothing more, and lines alike are passed
// without counting: what follows must still be graded as read one by one. An
// indented line, read one by one, ends the first run of lines alike, so that
// the next run starts at 0 points.
const std::string at_zero_reference = lowered_alike + "ef\r\n";
const std::string at_zero_output = penalised_alike + "  ef\r\n";

INSTANTIATE_TEST_SUITE_P(
    LinesAlikeAtZeroPoints, OlmoTest,
    testing::Values(
        graded(olmo, "upper_case_in_both_at_zero", answer(at_zero_reference + alike + "aX\r\n" + alike, at_zero_output + alike + "aX\r\n" + alike), wrong, 0),
        graded(olmo, "differing_line_at_zero", answer(at_zero_reference + alike + "ab\r\n" + alike, at_zero_output + alike + "ac\r\n" + alike), wrong, 0),
        graded(olmo, "differing_after_byte_255_at_zero", answer(at_zero_reference + alike + a255 + "qx\r\n" + alike, at_zero_output + alike + a255 + "XO\r\n" + alike), penalty, 0),
        graded(olmo, "end_mark_in_both_at_zero", answer(at_zero_reference + alike + "\x1A" + alike, at_zero_output + alike + "\x1A" + alike + "cd\r\n"), penalty, 0),
        graded(olmo, "too_long_at_zero", answer(at_zero_reference + alike, at_zero_output + alike + "ab\r\n"), too_long, 0)),
    CaseName());

}  // namespace
