/*
 * Runs scripted reads of numbers, lines and end tests over small byte strings and checks every
 * answer, then tests the number parser on its own. A table row holds bytes and steps; the session
 * runner writes the bytes to a scratch file, reads them through a buffer of a chosen capacity and
 * compares the expected transcript with the actual one. The steps share the process-wide I/O
 * status: a failed read leaves a code there, and later reads give empty results until io_result
 * takes it, so the place of a status step in a row matters. Separate tests cover long blank runs,
 * files not open for reading and a refused refill.
 */
#include <fcntl.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end.h"
#include "status/io_status.h"
#include "reading/reading.h"
#include "result_files/result_file.h"
#include "scratch_directory.h"
#include "text/text_file.h"

namespace {

// One step of a reading session and what it must give. The transcript of a
// session shows every step with its result, so a failure shows the whole run.
enum class Op { read_int, read_line, skip_line, seek_eof, seek_eoln, io_result, set_status };

// One struct serves every operation, so a field that the operation does not use just keeps its
// filler value. The helpers below fill all four fields, which keeps the tables short and the
// unused fields uniform.
struct Step {
  Op op;
  int64_t value = 0;  // read_int's number, an end test's answer, a status code
  std::string text;   // read_line's text
  std::size_t max = max_line_length;
};

// A failed read is written as Int(0) followed by Status(106). The zero alone does not show a
// failure, since an end of file also reads as 0 but leaves the status at 0.
Step Int(int32_t value) { return {Op::read_int, value, "", max_line_length}; }
// Here max is the limit passed to read_line, not the one that takes effect. Line(a300.substr(0,
// 255), 1000) passes 1000 and still expects 255 bytes.
Step Line(std::string text, std::size_t max = max_line_length) { return {Op::read_line, 0, std::move(text), max}; }
// Drops the rest of the line with its CR and at most one LF after it: on "a\r\n\nb" the next line
// read is "\nb". At an end mark it moves nothing, so the reads after it still see the end.
Step Skip() { return {Op::skip_line, 0, "", max_line_length}; }
// The end test consumes blanks and line ends on its way and stops before the first other byte.
// After fifty spaces, a CR, tabs and "5" it answers false, and the next read_int gives 5.
Step Eof(bool at_end) { return {Op::seek_eof, at_end, "", max_line_length}; }
// Unlike the seek_eof test, this one stops at a line end and leaves it unread, so two in a row
// give the same answer and a skip_line is needed to move on.
Step Eoln(bool at_end) { return {Op::seek_eoln, at_end, "", max_line_length}; }
// Taking the status also clears it, so this step is what lets the reads after a failure work
// again.
Step Status(int16_t code) { return {Op::io_result, code, "", max_line_length}; }
// Plants a code without a failing read, so a row can show that reads under a pending code leave
// the input alone: after Pending(106) and several empty reads, Status(106) frees the file and
// Int(42) still finds its token.
Step Pending(int16_t code) { return {Op::set_status, code, "", max_line_length}; }

// Formats both the expected and the actual side of a transcript, so two lines differ only when the
// results do. The lines for skip_line and set_status hold nothing that was read, so a fault in
// those shows up only in the steps after them.
std::string describe(const Step& step, int64_t value, const std::string& text) {
  switch (step.op) {
    case Op::read_int:
      return "read_int " + std::to_string(value);
    case Op::read_line:
      return "read_line(" + std::to_string(step.max) + ") \"" + visible(text) + "\"";
    case Op::skip_line:
      return "skip_line";
    case Op::seek_eof:
      return std::string("seek_eof ") + (value != 0 ? "true" : "false");
    case Op::seek_eoln:
      return std::string("seek_eoln ") + (value != 0 ? "true" : "false");
    case Op::io_result:
      return "io_result " + std::to_string(value);
    case Op::set_status:
      return "set_status " + std::to_string(value);
  }
  // Not reached for a listed Op. The switch has no default, which lets a compiler warn when a new
  // Op is added without a case here.
  return "";
}

// Runs one step on the real file and renders what came back. It takes the operation and its inputs
// (max, or the code to set) from the step, never the expected number or text, so a wrong answer
// cannot be hidden by the step's own fields.
std::string perform(TextFile& file, const Step& step) {
  switch (step.op) {
    case Op::read_int:
      return describe(step, read_int(file), "");
    case Op::read_line:
      // The view is copied into a string within the same expression, while the result of read_line
      // that it looks into still exists.
      return describe(step, 0, std::string(read_line(file, step.max).view()));
    case Op::skip_line:
      skip_line(file);
      return describe(step, 0, "");
    case Op::seek_eof:
      return describe(step, seek_eof(file), "");
    case Op::seek_eoln:
      return describe(step, seek_eoln(file), "");
    case Op::io_result:
      return describe(step, io_result(), "");
    case Op::set_status:
      // The cast loses nothing for steps made by Pending, which takes an int16_t in the first
      // place.
      set_io_status(static_cast<int16_t>(step.value));
      return describe(step, step.value, "");
  }
  return "";
}

struct Case {
  const char* name;
  // A std::string rather than a C string, because rows contain NUL bytes. Such a row must pass the
  // length to the constructor, or the text would end at its first NUL.
  std::string bytes;
  std::vector<Step> steps;  // the status must be 0 after the last one
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. It
// keeps failure output to the row's name instead of the whole row.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Must be defined above the tables: they copy it during dynamic initialization, which runs in
// order of definition within a source file. The letters repeat every 26 bytes, so a cut at the
// wrong place changes the text and not just its length; byte 255, for example, is 'v' (255 = 9 *
// 26 + 21).
const std::string a300 = [] {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  return line;
}();

// A token takes at most 32 bytes, and the rest of the run is the next token: 31 zeros and "12"
// read as 1 and then 2, while 40 x's fail twice, for 32 bytes and then for 8. Literals are split
// after some hex escapes, as in "\x1A" "7 8", because the escape would otherwise swallow the
// following hex digits. Names become part of test names, so they must be unique and use only
// letters, digits and underscores.
const Case cases[] = {
    // Numbers and blanks.
    {"two_numbers_after_spaces", "  -7 8", {Int(-7), Int(8), Eof(true), Int(0), Status(0)}},
    {"numbers_across_lines", "1\r\n\r\n  2\n3\r\n", {Int(1), Int(2), Int(3), Int(0), Eof(true)}},
    {"only_blanks_and_line_ends", "  \r\n\t \r\n\n", {Eof(true), Int(0), Status(0), Eof(true)}},
    {"empty_file",
     "",
     {Eof(true), Eoln(true), Int(0), Line(""), Skip(), Status(0), Eof(true)}},
    {"junk_token_fails_and_is_consumed", "12abc 5", {Int(0), Status(106), Int(5)}},
    {"signs_and_hexadecimal", "+5 -0 $ff -$1 $80000000", {Int(5), Int(0), Int(255), Int(-1), Int(INT32_MIN)}},
    {"token_outside_the_range_fails", "2147483648 -2147483648", {Int(0), Status(106), Int(INT32_MIN)}},
    {"every_control_byte_is_blank",
     std::string("\x00\x01\x09\x0B\x0C\x1B\x1F\x20" "4", 9),
     {Int(4), Eof(true)}},
    {"nul_and_high_bytes",
     std::string("\x00" "7\x00\x80\r\n\xFF", 7),
     {Int(7), Eoln(false), Line("\x80"), Skip(), Eof(false), Int(0), Status(106), Eof(true)}},
    {"del_is_not_blank", "\x7F", {Eof(false), Int(0), Status(106)}},
    {"token_ends_at_line_end", "12\r34", {Int(12), Eoln(true), Int(34)}},
    {"1_2_crlf_3",
     "1 2\r\n3",
     {Int(1), Int(2), Eoln(true), Eof(false), Int(3), Eoln(true), Eof(true)}},

    // The 32-byte token.
    {"32_zeros_then_1", std::string(32, '0') + "1", {Int(0), Int(1), Eof(true)}},
    {"long_run_split_after_32_bytes", std::string(31, '0') + "12", {Int(1), Int(2)}},
    {"rest_of_a_long_run_is_read_next", std::string(32, '0') + "x", {Int(0), Int(0), Status(106), Eof(true)}},
    {"long_junk_fails_once_per_token", std::string(40, 'x') + " 9", {Int(0), Status(106), Int(0), Status(106), Int(9)}},

    // Lines: CR alone ends a line, LF is a blank byte inside one.
    {"lf_alone_does_not_end_a_line", "ab\ncd\r\nef", {Line("ab\ncd"), Skip(), Line("ef"), Skip(), Eof(true)}},
    {"lf_alone_is_blank_for_seek_eoln", "1\n2", {Int(1), Eoln(false), Int(2), Eoln(true)}},
    {"cr_alone_ends_a_line", "ab\rcd\r", {Line("ab"), Skip(), Line("cd"), Skip(), Eof(true)}},
    {"seek_eoln_stops_at_cr_unconsumed",
     " \t\r\n x",
     {Eoln(true), Eoln(true), Line(""), Skip(), Line(" x")}},
    {"skip_line_takes_one_lf_only", "a\r\n\nb", {Skip(), Line("\nb")}},
    {"skip_line_takes_no_lf_before_cr", "a\n\rb", {Skip(), Line("b")}},
    {"two_crs_are_two_lines", "a\r\rb", {Skip(), Line(""), Skip(), Line("b")}},
    {"last_line_without_end", "x\r\nlast", {Skip(), Line("last"), Skip(), Eof(true), Line("")}},
    {"line_cut_to_255",
     a300 + "\r\nnext",
     {Line(a300.substr(0, 255)), Skip(), Line("next")}},
    {"line_max_never_above_255", a300, {Line(a300.substr(0, 255), 1000), Line(a300.substr(255), 1000)}},
    {"line_rest_stays_for_the_next_read", "abcdef\r\n", {Line("abc", 3), Line("def"), Line(""), Line("", 0)}},
    {"line_keeps_blanks_and_high_bytes",
     std::string("\t a\x00\xFF\n \r", 8),
     {Line(std::string("\t a\x00\xFF\n ", 7))}},

    // The end mark and the physical end.
    {"end_mark_stops_every_read",
     "5\x1A" "7 8\r\n9",
     {Int(5), Int(0), Eof(true), Eoln(true), Line(""), Skip(), Line(""), Int(0), Status(0), Eof(true)}},
    {"end_mark_ends_a_token", "12\x1A" "34", {Int(12), Int(0), Eof(true)}},
    {"end_mark_ends_a_line", "ab\x1A" "cd\r\n", {Line("ab"), Skip(), Line(""), Eoln(true), Eof(true)}},
    {"end_mark_after_line_end",
     "1\r\n\x1A\r\n2",
     {Int(1), Eoln(true), Skip(), Eoln(true), Eof(true), Skip(), Int(0)}},
    {"end_mark_is_not_blank", "   \x1A 1", {Eof(true), Int(0), Eof(true)}},
    {"cr_at_the_physical_end", "7\r", {Int(7), Eoln(true), Skip(), Eof(true), Eoln(true)}},

    // Long runs for the block scanner, stops at every offset.
    {"blank_run_then_cr",
     cat({std::string(50, ' '), "\r", std::string(49, '\t'), "5"}),
     {Eoln(true), Eof(false), Int(5)}},
    {"blank_run_then_end_mark", cat({std::string(13, ' '), "\x1A", std::string(10, ' '), "5"}), {Eof(true), Int(0)}},
    {"blank_run_then_end_mark_for_seek_eoln", cat({std::string(13, ' '), "\x1A", std::string(10, ' '), "5"}),
     {Eoln(true), Line("")}},
    {"blank_run_then_high_byte", cat({std::string(15, ' '), "\xA1"}), {Eoln(false), Line("\xA1")}},
    {"blank_run_then_21", cat({std::string(9, ' '), "!", std::string(10, ' ')}),
     {Eof(false), Line(cat({"!", std::string(10, ' ')}))}},
    {"blanks_near_space_then_number", cat({std::string(17, '\x1F'), std::string(6, '\x20'), "3"}), {Int(3)}},
    {"line_stop_far_away", cat({std::string(200, 'a'), "\x1A"}), {Skip(), Eof(true), Line("")}},

    // While a code is pending nothing is consumed.
    {"pending_code_consumes_nothing",
     "  42 x\r\nrest",
     {Pending(106), Int(0), Line(""), Eof(true), Eoln(true), Skip(), Status(106), Int(42), Line(" x"), Skip(),
      Line("rest")}},
    {"failure_leaves_later_reads_empty",
     "abc 5\r\n6",
     {Int(0), Int(0), Eof(true), Eoln(true), Line(""), Skip(), Status(106), Int(5), Skip(), Int(6)}},
};

// Every text runs at every capacity: a CR closing one block, a token across a
// refill, a CR LF split over two fills must all give the same answers.
const std::size_t capacities[] = {1, 2, 3, 7, default_buffer_capacity};

// Each test reads a file of its own scratch directory by a relative name; the
// status is process-wide, so every test starts and ends with it cleared.
class InScratchDirectory {
 public:
  // The member directory_ is already set up when this body runs, so a code left behind by its
  // construction is cleared too.
  InScratchDirectory() { io_result(); }
  ~InScratchDirectory() { io_result(); }

  // Opens `case.in`, holding `bytes`, in `file` (whose capacity the test
  // chose): by its name under the contest's rules, or, for a judge's line
  // ends, on a descriptor as a judge program opens its files.
  void open(TextFile& file, const std::string& bytes, LineEnds ends = LineEnds::cr) const {
    // Reports nothing itself: a failure to open shows only in the status, so a caller must check
    // io_result() before its first read.
    directory_.put({{"case.in", bytes}});
    if (ends == LineEnds::cr_or_lf) {
      // reads_zero keeps a number read at the end giving 0 without a code, as the contest's rules
      // do, so both tables can expect Int(0) there.
      open_read_descriptor(file, ::open("case.in", O_RDONLY | O_CLOEXEC), {ends, MissingNumber::reads_zero});
      return;
    }
    assign(file, "case.in");
    open_read(file);
  }

 private:
  ScratchDirectory directory_;
};

// Each pair of a row and a capacity is a test of its own with a new fixture, and so with a new
// scratch directory.
class ReadingTest : public testing::TestWithParam<std::tuple<Case, std::size_t>> {
 protected:
  InScratchDirectory scratch;
};

// Runs the case's session on its bytes, read through a buffer of `capacity`.
void expect_session(const InScratchDirectory& scratch, const Case& c, std::size_t capacity,
                    LineEnds ends = LineEnds::cr) {
  TextFile file(capacity);
  scratch.open(file, c.bytes, ends);
  // Stops here if the file did not open, since every later read would give an empty result and
  // bury the cause. The call also leaves the status cleared for the first step.
  ASSERT_EQ(io_result(), 0);

  std::vector<std::string> expected;
  std::vector<std::string> actual;
  // Goes on after a wrong answer, so the transcripts cover the whole session. The order of the
  // steps is part of the test, because each one starts where the last left the file and the
  // status.
  for (const Step& step : c.steps) {
    expected.push_back(describe(step, step.value, step.text));
    actual.push_back(perform(file, step));
  }
  expected.push_back("io_result 0");
  // Only the operation of this step counts; the 0 passed to Status is not compared. The line added
  // above it is what demands a clean status at the end.
  actual.push_back(perform(file, Status(0)));
  EXPECT_EQ(actual, expected) << "bytes: " << visible(c.bytes);
}

// Gives names such as empty_file_capacity_7. The capacity has to be in the name because every row
// runs once per capacity and GoogleTest refuses duplicate names.
std::string session_name(const testing::TestParamInfo<std::tuple<Case, std::size_t>>& run) {
  const std::size_t capacity = std::get<1>(run.param);
  return std::string(std::get<0>(run.param).name) + "_capacity_" +
         (capacity == default_buffer_capacity ? "default" : std::to_string(capacity));
}

TEST_P(ReadingTest, GivesTheSameAnswersAtEveryCapacity) {
  const auto& [c, capacity] = GetParam();
  expect_session(scratch, c, capacity);
}

INSTANTIATE_TEST_SUITE_P(Tables, ReadingTest, testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(capacities)),
                         session_name);

// --- A judge's line ends ------------------------------------------------------

// For a judge a lone LF ends a line as CR LF does: the same answers as the
// contest's rules give on the text with each lone LF made CR LF.
const Case judge_cases[] = {
    {"lone_lf_ends_a_line", "ab\ncd\r\nef", {Line("ab"), Skip(), Line("cd"), Skip(), Line("ef"), Skip(), Eof(true)}},
    {"lone_lf_ends_a_line_for_seek_eoln", "1\n2", {Int(1), Eoln(true), Eof(false), Int(2), Eoln(true)}},
    {"seek_eoln_stops_at_lf_unconsumed", " \t\n x", {Eoln(true), Eoln(true), Line(""), Skip(), Line(" x")}},
    {"cr_lf_is_one_line_end", "a\r\nb", {Skip(), Line("b"), Skip(), Eof(true)}},
    {"cr_lf_then_lone_lf_is_two", "a\r\n\nb", {Skip(), Line(""), Skip(), Line("b")}},
    {"two_lone_lfs_are_two_lines", "a\n\nb", {Skip(), Line(""), Skip(), Line("b")}},
    {"lf_then_cr_is_two_lines", "a\n\rb", {Skip(), Line(""), Skip(), Line("b")}},
    {"cr_alone_still_ends_a_line", "ab\rcd", {Line("ab"), Skip(), Line("cd")}},
    {"lf_ends_a_token", "12\n34", {Int(12), Eoln(true), Int(34)}},
    {"lf_line_cut_to_255", a300 + "\nnext", {Line(a300.substr(0, 255)), Skip(), Line("next")}},
    {"lf_before_the_end_mark", "1\n\x1A" "2", {Int(1), Eoln(true), Skip(), Eoln(true), Eof(true), Int(0)}},
    {"lf_at_the_physical_end", "7\n", {Int(7), Eoln(true), Skip(), Eof(true), Eoln(true)}},
    {"blank_run_then_lf", cat({std::string(50, ' '), "\n", std::string(49, '\t'), "5"}), {Eoln(true), Skip(), Int(5)}},
};

// A suite of its own, so that its rows run only with cr_or_lf. Some byte strings, such as "1\n2",
// stand in both tables with different answers.
class JudgeLineEndsTest : public testing::TestWithParam<std::tuple<Case, std::size_t>> {
 protected:
  InScratchDirectory scratch;
};

TEST_P(JudgeLineEndsTest, GivesTheSameAnswersAtEveryCapacity) {
  const auto& [c, capacity] = GetParam();
  expect_session(scratch, c, capacity, LineEnds::cr_or_lf);
}

INSTANTIATE_TEST_SUITE_P(Tables, JudgeLineEndsTest,
                         testing::Combine(testing::ValuesIn(judge_cases), testing::ValuesIn(capacities)), session_name);

// --- Long blank runs -----------------------------------------------------------

// The blank scan takes whole blocks at a time: a stop byte anywhere in a long
// run, near a block's or a buffer's edge, must stop it at that very byte.
struct StopCase {
  const char* name;
  char stop;
  bool keep_cr;  // scan with seek_eoln, which stops at CR
  bool at_end;   // what the end test gives at the stop
  const char* line;  // what read_line(file, 2) then gives: nothing at a CR or the end mark
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// Uses no Case table: the inputs are built from an offset and a stop byte, and the capacities are
// larger, so that long stretches of blanks lie in the buffer at once.
class LongBlankRunTest : public testing::TestWithParam<StopCase> {
 protected:
  InScratchDirectory scratch;
};

// Every blank byte but CR (for seek_eoln) and the end mark, in turn.
std::string blank_run(std::size_t length, bool keep_cr) {
  // Cycles through the values 0 to 0x20 and leaves out the stop bytes. That gives a period of 32
  // bytes, or 31 with keep_cr, so a run of 33 bytes without keep_cr ends with 0 again. A length of
  // 0 gives an empty run, which puts the stop byte first in the file.
  std::string run;
  unsigned char next = 0;
  while (run.size() < length) {
    const bool usable = next != 0x1A && !(keep_cr && next == 0x0D);
    if (usable) run += static_cast<char>(next);
    next = static_cast<unsigned char>(next == 0x20 ? 0 : next + 1);
  }
  return run;
}

TEST_P(LongBlankRunTest, StopsAtTheStopByte) {
  const StopCase& c = GetParam();
  // With 300 bytes of buffer, the offsets from 511 up lie beyond the first fill, so the scan has
  // to carry on across a refill. The explicit std::size_t gives both list elements one type, which
  // the braced list needs.
  for (const std::size_t capacity : {std::size_t{300}, default_buffer_capacity}) {
    for (const std::size_t offset : {0, 1, 255, 256, 257, 511, 512, 700, 1023, 1100}) {
      // The "9" right after the stop byte exposes a scan that goes too far, as it would then find
      // a digit instead of the stop. The 600 blanks behind it keep the stop byte away from the end
      // of the file.
      const std::string bytes = blank_run(offset, c.keep_cr) + c.stop + "9" + blank_run(600, c.keep_cr);
      TextFile file(capacity);
      scratch.open(file, bytes);
      ASSERT_EQ(io_result(), 0);
      // The run was built for this same choice: with a CR left in it, seek_eoln would stop before
      // the offset under test.
      const bool at_end = c.keep_cr ? seek_eoln(file) : seek_eof(file);
      EXPECT_EQ(at_end, c.at_end) << "offset " << offset << ", capacity " << capacity;
      // Shows where the scan stopped, which the end test alone cannot: for '!' the two bytes must
      // be "!9", so stopping a byte early or late changes the text.
      EXPECT_EQ(read_line(file, 2).view(), c.line) << "offset " << offset << ", capacity " << capacity;
      EXPECT_EQ(io_result(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, LongBlankRunTest,
                         testing::Values(StopCase{"end_mark", '\x1A', false, true, ""},
                                         StopCase{"end_mark_for_seek_eoln", '\x1A', true, true, ""},
                                         StopCase{"cr_for_seek_eoln", '\r', true, true, ""},
                                         StopCase{"first_non_blank", '!', false, false, "!9"},
                                         StopCase{"high_byte", '\xFF', false, false, "\xFF" "9"},
                                         StopCase{"high_byte_for_seek_eoln", '\x80', true, false, "\x80" "9"}),
                         CaseName());

// --- A file not open for reading ----------------------------------------------

TEST(NotOpenForReading, EveryReadSets104AndGivesItsEmptyResult) {
  // Declared before the files, so it is destroyed after them and its directory outlives their use.
  const InScratchDirectory scratch;
  TextFile closed;
  assign(closed, "never.opened");
  TextFile writing;
  assign(writing, "out.txt");
  create_new(writing, "");
  // Confirms that out.txt was created and that nothing is pending, so the codes seen below come
  // from the reads.
  ASSERT_EQ(io_result(), 0);
  for (TextFile* file : {&closed, &writing}) {
    SCOPED_TRACE(file->name());
    EXPECT_EQ(read_int(*file), 0);
    // Every read is followed by io_result because a code still pending would by itself make the
    // next read empty, and the test would no longer show that this read sets its own.
    EXPECT_EQ(io_result(), code_not_open_for_input);
    EXPECT_EQ(read_line(*file, 255).view(), "");
    EXPECT_EQ(io_result(), code_not_open_for_input);
    skip_line(*file);
    EXPECT_EQ(io_result(), code_not_open_for_input);
    EXPECT_TRUE(seek_eof(*file));
    EXPECT_EQ(io_result(), code_not_open_for_input);
    EXPECT_TRUE(seek_eoln(*file));
    EXPECT_EQ(io_result(), code_not_open_for_input);
  }
  close(writing);
}

// A refill that the host refuses leaves its code and the empty result. Reading
// this process's memory file at offset 0 fails, as nothing is mapped there.
TEST(ReadFailure, RefusedRefillLeavesItsCode) {
  // There is no scratch fixture here, so the status left by an earlier test is cleared by hand.
  io_result();
  TextFile file;
  assign(file, "/proc/self/mem");
  open_read(file);
  // Without a readable memory file there is nothing to test, so the test is skipped rather than
  // failed. Taking the status here also clears it for the reads below.
  if (io_result() != 0) GTEST_SKIP() << "no memory file to read";
  EXPECT_EQ(read_int(file), 0);
  // The refusal must not turn into a plain end of file. Once the code is taken, the next read has
  // to meet the failure again and set the code anew, which the checks below repeat for a line and
  // for an end test.
  EXPECT_EQ(io_result(), code_access_denied);
  EXPECT_EQ(read_line(file, 255).view(), "");
  EXPECT_EQ(io_result(), code_access_denied);
  EXPECT_TRUE(seek_eof(file));
  EXPECT_EQ(io_result(), code_access_denied);
}

// --- The number syntax --------------------------------------------------------

struct NumberCase {
  const char* name;
  // Holds a std::string so that a NUL can be part of a token, as in the nul_byte row.
  std::string token;
  bool ok;
  int32_t value;  // when ok
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class ParseNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, ParsesTheToken) {
  const NumberCase& c = GetParam();
  // Takes the token directly, with no file and no status, so these rows are not bound by the
  // 32-byte limit on tokens read from a file.
  const ParsedNumber parsed = parse_number(c.token);
  EXPECT_EQ(parsed.ok, c.ok) << visible(c.token);
  // The value is compared only for accepted tokens; the 0 in the rejected rows is a filler and
  // promises nothing.
  if (c.ok) {
    EXPECT_EQ(parsed.value, c.value) << visible(c.token);
  }
}

// Decimal tokens must fit the signed 32-bit range, while hexadecimal ones give a 32-bit pattern
// that is read as signed. So 4294967295 fails but $FFFFFFFF is -1, and the minus sign is applied
// after that: -$FFFFFFFF is 1, and -$80000000 wraps back to INT32_MIN. Leading zeros do not count
// towards the width, but $100000000 needs a 33rd bit and fails. 4294967306 is 2^32 + 10, which
// would pass as 10 if it were cut to 32 bits before the range check.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseNumberTest,
    testing::Values(
        NumberCase{"zero", "0", true, 0}, NumberCase{"plain", "17", true, 17},
        NumberCase{"largest", "2147483647", true, INT32_MAX},
        NumberCase{"one_above_largest", "2147483648", false, 0},
        NumberCase{"smallest", "-2147483648", true, INT32_MIN},
        NumberCase{"one_below_smallest", "-2147483649", false, 0},
        NumberCase{"fits_32_bits_unsigned_but_not_signed", "4294967295", false, 0},
        NumberCase{"wraps_to_a_small_value_in_32_bits", "4294967306", false, 0},
        NumberCase{"digit_after_268435456", "2684354560", false, 0},
        NumberCase{"digit_after_268435455", "2684354559", false, 0},
        NumberCase{"negative_digit_after_268435456", "-2684354560", false, 0},
        // Past 64 bits: without the bound a 64-bit accumulator wraps, to 17 here
        // (2^64 + 17), to -1, or overflows.
        NumberCase{"wraps_past_64_bits_to_17", "18446744073709551633", false, 0},
        NumberCase{"negative_wraps_past_64_bits_to_minus_1", "-18446744073709551617", false, 0},
        NumberCase{"twenty_nines", std::string(20, '9'), false, 0},
        NumberCase{"leading_zeros", "0000000000000000000000002147483647", true, INT32_MAX},
        NumberCase{"leading_zeros_negative", "-00012", true, -12},
        NumberCase{"minus_zero", "-0", true, 0},
        NumberCase{"plus", "+5", true, 5},
        NumberCase{"minus_alone", "-", false, 0},
        NumberCase{"plus_alone", "+", false, 0},
        NumberCase{"empty", "", false, 0},
        NumberCase{"two_signs", "+-5", false, 0},
        NumberCase{"sign_after_digits", "5-", false, 0},
        NumberCase{"junk_after_digits", "12abc", false, 0},
        NumberCase{"junk_before_digits", "x12", false, 0},
        NumberCase{"decimal_point", "1.0", false, 0},
        NumberCase{"exponent", "1e3", false, 0},
        NumberCase{"high_byte", "1\xB2", false, 0},
        NumberCase{"nul_byte", std::string("1\x00", 2), false, 0},
        NumberCase{"hex_digits_in_decimal", "1F", false, 0},
        NumberCase{"hex_dollar_alone", "$", false, 0},
        NumberCase{"hex_signed_dollar_alone", "-$", false, 0},
        NumberCase{"hex_upper", "$7FFFFFFF", true, INT32_MAX},
        NumberCase{"hex_lower", "$abcdef", true, 0xABCDEF},
        NumberCase{"hex_all_ones_is_minus_one", "$FFFFFFFF", true, -1},
        NumberCase{"hex_top_bit", "$80000000", true, INT32_MIN},
        NumberCase{"hex_negated", "-$1", true, -1},
        NumberCase{"hex_negated_top_bit", "-$80000000", true, INT32_MIN},
        NumberCase{"hex_negated_all_ones", "-$FFFFFFFF", true, 1},
        NumberCase{"hex_plus", "+$10", true, 16},
        NumberCase{"hex_leading_zeros", "$000000000FFFFFFFF", true, -1},
        NumberCase{"hex_one_bit_shifted_out", "$100000000", false, 0},
        NumberCase{"hex_sign_after_dollar", "$-1", false, 0},
        NumberCase{"hex_junk", "$1G", false, 0},
        NumberCase{"hex_two_dollars", "$$1", false, 0},
        NumberCase{"dollar_after_digit", "1$1", false, 0}),
    CaseName());

}  // namespace
