#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reading/byte_class.h"
#include "reading/byte_scan.h"
#include "reading/equal_lines.h"
#include "end_to_end.h"
#include "scratch_directory.h"
#include "status/io_status.h"
#include "reading/reading.h"
#include "text/text_file.h"

// Every fast path and reader against the byte classes as the rules state them,
// written out here apart from the code's predicates, over all 256 byte values,
// with the byte at places that fall in the first small block, on the edges of
// the large and small blocks and in the tail that is tested byte by byte.

namespace {

// The classes of the rules. The end mark: 0x1A. Blank: 0x00 to 0x20 but the
// end mark. A line end: CR, and for a judge LF too.
bool rule_end_mark(unsigned char c) { return c == 0x1A; }
bool rule_blank(unsigned char c) { return (c <= 0x19) || (c >= 0x1B && c <= 0x20); }
bool rule_line_end(unsigned char c, LineEnds ends) {
  return c == 0x0D || (ends == LineEnds::cr_or_lf && c == 0x0A);
}
bool rule_line_stop(unsigned char c, LineEnds ends) { return rule_line_end(c, ends) || rule_end_mark(c); }
bool rule_stops_blank_scan(unsigned char c, bool keep_line, LineEnds ends) {
  return !rule_blank(c) || (keep_line && rule_line_end(c, ends));
}
bool rule_token_byte(unsigned char c) { return c >= 0x21; }

constexpr LineEnds both_line_ends[] = {LineEnds::cr, LineEnds::cr_or_lf};

std::string ends_name(LineEnds ends) { return ends == LineEnds::cr ? "CR" : "CR or LF"; }

TEST(ByteClassTest, PredicatesAreTheRulesClasses) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<unsigned char>(value);
    EXPECT_EQ(is_end_mark(c), rule_end_mark(c)) << "byte " << value;
    EXPECT_EQ(is_blank(c), rule_blank(c)) << "byte " << value;
    EXPECT_EQ(is_token_byte(c), rule_token_byte(c)) << "byte " << value;
    for (const LineEnds ends : both_line_ends) {
      EXPECT_EQ(is_line_end(c, ends), rule_line_end(c, ends)) << "byte " << value << ", " << ends_name(ends);
      EXPECT_EQ(is_line_stop(c, ends), rule_line_stop(c, ends)) << "byte " << value << ", " << ends_name(ends);
      for (const bool keep : {false, true}) {
        EXPECT_EQ(stops_blank_scan(c, keep, ends), rule_stops_blank_scan(c, keep, ends))
            << "byte " << value << ", " << ends_name(ends) << (keep ? ", keeping the line" : "");
      }
    }
  }
}

// The first small block, then middle blocks up to a large block's worth,
// then a large block, tested in two halves, then middle and small blocks and
// a tail shorter than a small one.
constexpr std::size_t small = byte_scan::small_block_size;
constexpr std::size_t middle = byte_scan::middle_block_size;
constexpr std::size_t large = byte_scan::block_size;
constexpr std::size_t buffer_length = small + 2 * large + 2 * small + small / 2;
const std::size_t places[] = {0,
                              1,
                              15,
                              16,
                              small - 1,
                              small,
                              small + 1,
                              2 * small - 1,
                              2 * small,
                              small + middle - 1,
                              small + middle,
                              small + large / 2 - 1,
                              small + large / 2,
                              small + large - 1,
                              small + large,
                              small + large + 1,
                              small + large + large / 2 - 1,
                              small + large + large / 2,
                              small + 2 * large - 1,
                              small + 2 * large,
                              small + 2 * large + small + 1,
                              buffer_length - small / 2 - 1,
                              buffer_length - small / 2,
                              buffer_length - 1};

// `filler` everywhere, `c` at `place`.
std::vector<unsigned char> buffer_with(unsigned char filler, unsigned char c, std::size_t place) {
  std::vector<unsigned char> bytes(buffer_length, filler);
  bytes[place] = c;
  return bytes;
}

// Where a scan of the buffer must stop: at `place` when the predicate says the
// byte stops it, else at the end.
std::size_t expected_stop(bool stops, std::size_t place) { return stops ? place : buffer_length; }

// The fillers must not stop the scans they fill, or every case would pass.
static_assert(!stops_blank_scan(' ', true, LineEnds::cr_or_lf) && !stops_blank_scan(' ', false));
static_assert(!is_line_stop('a', LineEnds::cr_or_lf));

// The block tests each scan can take here: the portable ones always, the AVX2
// ones where the build has them and the C library lets them run.
std::vector<bool> block_paths() {
  if (vector_blocks::avx2_chosen()) return {false, true};
  return {false};
}

std::string path_name(bool avx2) { return avx2 ? ", AVX2" : ", portable"; }

TEST(ByteScanTest, BlankScansStopWhereTheRulesSay) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<unsigned char>(value);
    for (const std::size_t place : places) {
      const std::vector<unsigned char> bytes = buffer_with(' ', c, place);
      const unsigned char* begin = bytes.data();
      const unsigned char* end = begin + bytes.size();
      for (const bool avx2 : block_paths()) {
        for (const LineEnds ends : both_line_ends) {
          for (const bool keep_cr : {false, true}) {
            EXPECT_EQ(skip_blank_bytes(begin, end, keep_cr, ends, avx2) - begin,
                      expected_stop(rule_stops_blank_scan(c, keep_cr, ends), place))
                << "byte " << value << " at " << place << ", " << ends_name(ends)
                << (keep_cr ? ", keeping the line" : "") << path_name(avx2);
          }
        }
      }
    }
  }
}

TEST(ByteScanTest, LineScanStopsWhereTheRulesSay) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<unsigned char>(value);
    for (const std::size_t place : places) {
      const std::vector<unsigned char> bytes = buffer_with('a', c, place);
      const unsigned char* begin = bytes.data();
      for (const bool avx2 : block_paths()) {
        for (const LineEnds ends : both_line_ends) {
          EXPECT_EQ(find_line_stop(begin, begin + bytes.size(), ends, avx2) - begin,
                    expected_stop(rule_line_stop(c, ends), place))
              << "byte " << value << " at " << place << ", " << ends_name(ends) << path_name(avx2);
        }
      }
    }
  }
}

// Every length up to past two steps of 256 bytes after the first small block
// (the AVX2 scans' steps, the portable scans' middle blocks), with a stop at
// every place or none: a stop in each block of 32 of a step, in the blocks of
// a tail of 32 to 255 bytes after a step, and in the last bytes tested one by
// one; from places at several
// distances from a multiple of 32. The bytes end their allocation, so that a
// read past them is the sanitizer's finding. Each kind of stop a block test
// finds its own way: a byte above the blanks, the end mark, and each line end.
TEST(ByteScanTest, ScansStopAtEveryPlaceOfEveryLength) {
  constexpr unsigned char stops[] = {'x', 0x1A, 0x0D, 0x0A};
  constexpr std::size_t skews[] = {0, 1, 31};
  for (const std::size_t skew : skews) {
    for (std::size_t length = 0; length <= byte_scan::small_block_size + 2 * byte_scan::middle_block_size + 100;
         ++length) {
      std::vector<unsigned char> blank_buffer(skew + length, ' ');
      std::vector<unsigned char> letter_buffer(skew + length, 'a');
      unsigned char* blanks = blank_buffer.data() + skew;
      unsigned char* letters = letter_buffer.data() + skew;
      for (std::size_t place = 0; place <= length; ++place) {
        for (const unsigned char c : stops) {
          if (place < length) blanks[place] = letters[place] = c;
          const auto where = [&] {
            return "byte " + std::to_string(c) + " at " + std::to_string(place) + " of " + std::to_string(length) +
                   ", " + std::to_string(skew) + " bytes in, ";
          };
          for (const bool avx2 : block_paths()) {
            for (const LineEnds ends : both_line_ends) {
              const bool on_line = place < length && rule_line_stop(c, ends);
              ASSERT_EQ(find_line_stop(letters, letters + length, ends, avx2) - letters, on_line ? place : length)
                  << where() << ends_name(ends) << path_name(avx2);
              for (const bool keep_cr : {false, true}) {
                const bool on_blanks = place < length && rule_stops_blank_scan(c, keep_cr, ends);
                ASSERT_EQ(skip_blank_bytes(blanks, blanks + length, keep_cr, ends, avx2) - blanks,
                          on_blanks ? place : length)
                    << where() << ends_name(ends) << (keep_cr ? ", keeping the line" : "") << path_name(avx2);
              }
            }
          }
          if (place < length) {
            blanks[place] = ' ';
            letters[place] = 'a';
          }
        }
      }
    }
  }
}

// Every length from one large block to past three, after the first small
// block and the middle blocks, with a stop near its end or none: the portable
// scans' large blocks and the middle and small blocks of every tail after
// them, where the test of every place above would take too long.
TEST(ByteScanTest, LongScansStopNearTheEndOfEveryLength) {
  constexpr unsigned char stops[] = {'x', 0x1A, 0x0D};
  for (std::size_t length = small + large; length <= small + 4 * large + 100; ++length) {
    for (const std::size_t back : {std::size_t{0}, std::size_t{1}, small + 1, middle + 1, large / 2 + 1}) {
      const std::size_t place = length - back;
      for (const unsigned char c : stops) {
        std::vector<unsigned char> blanks(length, ' ');
        std::vector<unsigned char> letters(length, 'a');
        if (place < length) blanks[place] = letters[place] = c;
        for (const bool avx2 : block_paths()) {
          for (const LineEnds ends : both_line_ends) {
            const bool on_line = place < length && rule_line_stop(c, ends);
            ASSERT_EQ(find_line_stop(letters.data(), letters.data() + length, ends, avx2) - letters.data(),
                      on_line ? place : length)
                << "byte " << int{c} << " at " << place << " of " << length << ", " << ends_name(ends)
                << path_name(avx2);
            for (const bool keep_cr : {false, true}) {
              const bool on_blanks = place < length && rule_stops_blank_scan(c, keep_cr, ends);
              ASSERT_EQ(skip_blank_bytes(blanks.data(), blanks.data() + length, keep_cr, ends, avx2) - blanks.data(),
                        on_blanks ? place : length)
                  << "byte " << int{c} << " at " << place << " of " << length << ", " << ends_name(ends)
                  << (keep_cr ? ", keeping the line" : "") << path_name(avx2);
            }
          }
        }
      }
    }
  }
}

// The block tests on their own, at every place of a block.
template <class Stop, std::size_t size, class Rule>
void expect_block_tests_agree(unsigned char filler, const char* name, Rule rule) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<unsigned char>(value);
    for (std::size_t place = 0; place < size; ++place) {
      std::vector<unsigned char> block(size, filler);
      block[place] = c;
      const bool stops = rule(c);
      EXPECT_EQ((byte_scan::block_has_stop<Stop, size>(block.data())), stops)
          << name << ", byte " << value << " at " << place;
      if constexpr (size < 256) {
        EXPECT_EQ((byte_scan::first_stop_in_block<Stop, size>(block.data())), stops ? place : size)
            << name << ", byte " << value << " at " << place;
      }
    }
  }
}

template <std::size_t size>
void expect_every_block_test_agrees() {
  using byte_scan::BlankStop;
  using byte_scan::LineStop;
  constexpr LineEnds cr = LineEnds::cr;
  constexpr LineEnds lf = LineEnds::cr_or_lf;
  expect_block_tests_agree<BlankStop<false>, size>(' ', "blank", [](unsigned char c) { return !rule_blank(c); });
  expect_block_tests_agree<BlankStop<true>, size>(' ', "blank keeping CR",
                                                  [](unsigned char c) { return rule_stops_blank_scan(c, true, cr); });
  expect_block_tests_agree<BlankStop<true, lf>, size>(
      ' ', "blank keeping CR or LF", [](unsigned char c) { return rule_stops_blank_scan(c, true, lf); });
  expect_block_tests_agree<LineStop<cr>, size>('a', "line", [](unsigned char c) { return rule_line_stop(c, cr); });
  expect_block_tests_agree<LineStop<lf>, size>('a', "line, CR or LF",
                                               [](unsigned char c) { return rule_line_stop(c, lf); });
}

TEST(ByteScanTest, BlockTestsAgreeWithTheRules) {
  expect_every_block_test_agrees<byte_scan::small_block_size>();
  expect_every_block_test_agrees<byte_scan::middle_block_size>();
  expect_every_block_test_agrees<byte_scan::block_size>();
}

#ifdef CHECKERS_AVX2
// The flags of the CPU as the kernel lists them.
bool cpu_has(const std::string& flag) {
  const int descriptor = ::open("/proc/cpuinfo", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  ::close(descriptor);
  const std::size_t flags = text.find("\nflags");
  if (flags == std::string::npos) return false;
  const std::string line = text.substr(flags, text.find('\n', flags + 1) - flags) + " ";
  return line.find(" " + flag + " ") != std::string::npos;
}
#endif

// The AVX2 block tests run exactly where the C library allows them: its
// tunables can hide AVX2, as .ci/run does for its second pass of the tests.
TEST(ByteScanTest, TheCLibraryChoosesTheBlockTests) {
#ifndef CHECKERS_AVX2
  EXPECT_FALSE(vector_blocks::avx2_chosen());
  GTEST_SKIP() << "this build has no AVX2 block tests: every scan takes the portable ones";
#else
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables != nullptr && std::string(tunables).find("-AVX2") != std::string::npos) {
    EXPECT_FALSE(vector_blocks::avx2_chosen()) << "GLIBC_TUNABLES=" << tunables;
    return;
  }
  if (!cpu_has("avx2") || !cpu_has("popcnt")) GTEST_SKIP() << "this CPU has no AVX2: the portable tests run";
  EXPECT_TRUE(vector_blocks::avx2_chosen());
#endif
}

// olmo's letters, as the pass over alike lines takes them.
constexpr equal_lines::FoldedLetters x_and_o = {'X', 'O'};
using equal_lines::LetterCount;

bool rule_folded(unsigned char c) { return c == 'X' || c == 'O'; }
unsigned char rule_lowered(unsigned char c) { return c == 'X' ? 'x' : c == 'O' ? 'o' : c; }

void expect_masks(const vector_blocks::PairMasks& masks, std::uint32_t stops, std::uint32_t folded,
                  std::uint32_t line_ends, const std::string& what) {
  EXPECT_EQ(masks.stops, stops) << what;
  EXPECT_EQ(masks.folded, folded) << what;
  EXPECT_EQ(masks.line_ends, line_ends) << what;
}

// Every byte value at every place of a block, in the output alone (against
// its lowered form in the reference) and in both files alike.
TEST(ByteScanTest, PairMasksAreTheRules) {
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<unsigned char>(value);
    for (std::size_t place = 0; place < equal_lines::block_size; ++place) {
      std::vector<unsigned char> a(equal_lines::block_size, 'a');
      a[place] = c;
      for (const bool lowered_reference : {true, false}) {
        std::vector<unsigned char> b = a;
        if (lowered_reference) b[place] = rule_lowered(c);
        const std::uint32_t bit = std::uint32_t{1} << place;
        const bool stops = rule_end_mark(c) || (!lowered_reference && rule_folded(c));
        const bool quiet = !rule_end_mark(c) && !rule_folded(c);
        const std::string what = "byte " + std::to_string(value) + " at " + std::to_string(place) +
                                 (lowered_reference ? ", lowered in the reference" : ", alike in both");
        EXPECT_EQ(equal_lines::block_is_quiet(a.data(), b.data(), x_and_o), quiet) << what;
        for (const LineEnds ends : both_line_ends) {
          const std::uint32_t line_ends = rule_line_end(c, ends) ? bit : 0;
          EXPECT_EQ(equal_lines::after_last_line_end(a.data(), ends), line_ends != 0 ? place + 1 : 0)
              << what << ", " << ends_name(ends);
          const std::uint32_t stop_bits = stops ? bit : 0;
          const std::uint32_t folded_bits = rule_folded(c) ? bit : 0;
          expect_masks(equal_lines::pair_masks(a.data(), b.data(), x_and_o, ends), stop_bits, folded_bits, line_ends,
                       what + ", " + ends_name(ends) + ", portable");
#ifdef CHECKERS_AVX2
          if (vector_blocks::avx2_chosen()) {
            expect_masks(vector_blocks::pair_masks_avx2(a.data(), b.data(), x_and_o, ends), stop_bits, folded_bits,
                         line_ends, what + ", " + ends_name(ends) + ", AVX2");
          }
#endif
        }
      }
      std::vector<unsigned char> b = a;
      b[place] = static_cast<unsigned char>(rule_lowered(c) ^ 1);
      EXPECT_NE(equal_lines::pair_masks(a.data(), b.data(), x_and_o, LineEnds::cr).stops, 0u)
          << "byte " << value << " against another at " << place;
    }
  }
}

// One case of the pass over alike lines: the output, the reference (the
// output with its X and O lowered when empty), the line ends, and what the
// pass must leave: the bytes passed and the X and O counted in them, and the
// bytes passed once the letters cost nothing more (none counted then).
struct AlikeCase {
  std::string name;
  std::string output;
  std::string reference;
  LineEnds ends;
  std::size_t passed;
  std::size_t counted;
  std::size_t passed_saturated;
};

std::string lowered_text(std::string text) {
  for (char& c : text) c = static_cast<char>(rule_lowered(static_cast<unsigned char>(c)));
  return text;
}

std::string times(const std::string& text, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += text;
  return bytes;
}

// Lines of 32 bytes, one to a block.
const std::string line32 = std::string(30, 'a') + "\r\n";
const std::string x_line32 = "X" + std::string(29, 'a') + "\r\n";

// A line of `length` bytes before its CR LF, its X at `at` (no X when past
// the line).
std::string long_line(std::size_t length, std::size_t at, char filler = 'a') {
  std::string line(length, filler);
  if (at < length) line[at] = 'X';
  return line + "\r\n";
}

const AlikeCase alike_cases[] = {
    {"alike_lines", times(line32, 4), "", LineEnds::cr, 127, 0, 127},
    {"an_x_on_every_line", times(x_line32, 4), "", LineEnds::cr, 127, 4, 127},
    {"x_in_both_files_stops", line32 + x_line32 + line32, line32 + x_line32 + line32, LineEnds::cr, 31, 0, 31},
    {"lower_case_against_upper_stops", line32 + lowered_text(x_line32), line32 + x_line32, LineEnds::cr, 31, 0, 31},
    {"end_mark_stops", times(x_line32, 2) + "\x1A" + line32.substr(1), "", LineEnds::cr, 63, 2, 63},
    // Only whole blocks are tested, and only whole lines passed.
    {"short_tail_untested", times(x_line32, 2) + "X\r\n", "", LineEnds::cr, 63, 2, 63},
    {"letters_of_an_unended_line_not_counted", x_line32 + times("Xa", 40), "", LineEnds::cr, 31, 1, 31},
    {"many_letters", times("XO\r\n", 64), "", LineEnds::cr, 255, 128, 255},
    // The 255-byte line: the letter at its last counted byte counts; one past
    // it is left to the line-by-line check with its line, unless the letters
    // cost nothing more.
    {"x_at_byte_254_counts", long_line(300, 254) + times(x_line32, 2), "", LineEnds::cr, 333, 2, 333},
    {"x_at_byte_255_left", line32 + long_line(300, 255) + times(line32, 4), "", LineEnds::cr, 31, 0, 429},
    {"x_past_a_long_line_left", line32 + long_line(1000, 999) + times(line32, 4), "", LineEnds::cr, 31, 0, 1129},
    // Counted from the byte after the line end (a LF after a CR, blanks before
    // the line's text): an X 256 bytes on is left, though the line-by-line
    // check, which starts the line at its text, counts it.
    {"indented_x_left", line32 + "  " + long_line(300, 253).substr(0, 253) + "X" + std::string(46, 'a') + "\r\n" +
                            times(line32, 4),
     "", LineEnds::cr, 31, 0, 431},
    {"long_line_without_letters_passes", long_line(300, 300) + times(x_line32, 3), "", LineEnds::cr, 365, 2, 365},
    // A lone LF ends a line only for a judge.
    {"lf_lines_for_a_judge", times(std::string(10, 'a') + "X\n", 40), "", LineEnds::cr_or_lf, 480, 40, 480},
    {"lf_lines_under_the_contest_rules", line32 + times(std::string(10, 'a') + "X\n", 40) + "\r\n", "", LineEnds::cr,
     31, 0, 31},
};

class AlikeLinesTest : public testing::TestWithParam<AlikeCase> {};

TEST_P(AlikeLinesTest, PassesWholeLinesAndCountsTheirLetters) {
  const AlikeCase& c = GetParam();
  const std::string reference = c.reference.empty() ? lowered_text(c.output) : c.reference;
  ASSERT_EQ(reference.size(), c.output.size());
  const auto* a = reinterpret_cast<const unsigned char*>(c.output.data());
  const auto* b = reinterpret_cast<const unsigned char*>(reference.data());
  for (const bool avx2 : block_paths()) {
    const vector_blocks::PassedLines passed =
        equal_lines::pass_alike_lines(a, b, c.output.size(), x_and_o, c.ends, LetterCount::counted, avx2);
    EXPECT_EQ(passed.bytes, c.passed) << path_name(avx2);
    EXPECT_EQ(passed.folded, c.counted) << path_name(avx2);
    const vector_blocks::PassedLines saturated =
        equal_lines::pass_alike_lines(a, b, c.output.size(), x_and_o, c.ends, LetterCount::saturated, avx2);
    EXPECT_EQ(saturated.bytes, c.passed_saturated) << path_name(avx2) << ", saturated";
    EXPECT_EQ(saturated.folded, 0u) << path_name(avx2) << ", saturated";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AlikeLinesTest, testing::ValuesIn(alike_cases),
                         [](const testing::TestParamInfo<AlikeCase>& param) { return param.param.name; });

// The pass as its rules say it, byte by byte: before the first pair that
// differs once X and O are lowered or holds the end mark, within the whole
// blocks, each whole line whose X and O lie fewer than 255 bytes past the
// byte after the line end before it; once the letters cost nothing more,
// each whole line, none counted.
vector_blocks::PassedLines walked_alike_lines(const std::string& output, const std::string& reference, LineEnds ends,
                                              LetterCount count) {
  std::size_t limit = output.size() - output.size() % equal_lines::block_size;
  for (std::size_t i = 0; i < limit; ++i) {
    const auto c = static_cast<unsigned char>(output[i]);
    if (rule_lowered(c) != static_cast<unsigned char>(reference[i]) || rule_end_mark(c)) limit = i;
  }
  vector_blocks::PassedLines passed = {0, 0};
  std::size_t counted = 0;
  for (std::size_t i = 0; i < limit; ++i) {
    const auto c = static_cast<unsigned char>(output[i]);
    if (rule_folded(c) && count == LetterCount::counted) {
      if (i - passed.bytes >= equal_lines::compared_line_length) return passed;
      ++counted;
    }
    if (rule_line_end(c, ends)) {
      passed.bytes = i + 1;
      passed.folded = counted;
    }
  }
  return passed;
}

// Lines of every length up to past the 255-byte limit, with an X or O at the
// start, the middle or the end of each line or of every third, so that the
// line ends and letters fall at every place of the blocks and groups of
// blocks, ended by an unended line with letters, a stop at either of two
// places, or nothing.
TEST(ByteScanTest, AlikeLinesOfEveryLengthPassAsTheRulesSay) {
  for (std::size_t length = 0; length <= 300; ++length) {
    for (const std::size_t letter_at : {std::size_t{0}, length / 2, length - 1, length}) {
      for (const std::size_t every : {std::size_t{1}, std::size_t{3}}) {
        std::string output;
        for (std::size_t line = 0; output.size() < 1100; ++line) {
          std::string text(length, 'q');
          if (letter_at < length && line % every == 0) text[letter_at] = line % 2 == 0 ? 'O' : 'X';
          output += text + "\r\n";
        }
        for (const int ending : {0, 1, 2, 3}) {
          std::string a = output;
          if (ending == 1) a += "qqXqqqOqq" + std::string(200, 'q');
          std::string b = lowered_text(a);
          if (ending == 2) b[b.size() / 2] = 'Q';
          if (ending == 3) a[a.size() - 40] = '\x1A', b[b.size() - 40] = '\x1A';
          const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
          const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
          for (const LineEnds ends : both_line_ends) {
            for (const LetterCount count : {LetterCount::counted, LetterCount::saturated}) {
              const vector_blocks::PassedLines expected = walked_alike_lines(a, b, ends, count);
              for (const bool avx2 : block_paths()) {
                const vector_blocks::PassedLines passed =
                    equal_lines::pass_alike_lines(pa, pb, a.size(), x_and_o, ends, count, avx2);
                const std::string what =
                    "lines of " + std::to_string(length) + ", letter at " + std::to_string(letter_at) + " every " +
                    std::to_string(every) + ", ending " + std::to_string(ending) + ", " + ends_name(ends) +
                    path_name(avx2) + (count == LetterCount::saturated ? ", saturated" : "");
                ASSERT_EQ(passed.bytes, expected.bytes) << what;
                ASSERT_EQ(passed.folded, expected.folded) << what;
              }
            }
          }
        }
      }
    }
  }
}

// The reading operations over a file, where the scans meet refills too.
class ReadingByteTest : public testing::Test {
 protected:
  void SetUp() override { io_result(); }
  void TearDown() override { io_result(); }

  // Opens a file holding `bytes`, read through a buffer of `capacity`; its
  // name is relative, so that it fits the text layer's bound under any TMPDIR.
  // The file is read by `ends`, as a judge program opens its files.
  void open(const std::string& bytes, std::size_t capacity) {
    scratch_.put({{"case.in", bytes}});
    file_ = std::make_unique<TextFile>(capacity);
    open_read_descriptor(*file_, ::open("case.in", O_RDONLY | O_CLOEXEC), {ends, MissingNumber::reads_zero});
    ASSERT_EQ(io_result(), 0);
  }

  LineEnds ends = LineEnds::cr;

  ScratchDirectory scratch_;
  std::unique_ptr<TextFile> file_;
};

const std::size_t reading_places[] = {0, 1, 31, 32, 300};
const std::size_t reading_capacities[] = {7, default_buffer_capacity};

TEST_F(ReadingByteTest, EveryByteValueReadsAsTheRulesSay) {
  for (const LineEnds line_ends : both_line_ends) {
  ends = line_ends;
  for (int value = 0; value < 256; ++value) {
    const auto c = static_cast<unsigned char>(value);
    const std::string byte(1, static_cast<char>(c));
    for (const std::size_t place : reading_places) {
      for (const std::size_t capacity : reading_capacities) {
        SCOPED_TRACE("byte " + std::to_string(value) + " after " + std::to_string(place) + " bytes, capacity " +
                     std::to_string(capacity) + ", line ends " + ends_name(ends));
        for (const bool keep_cr : {false, true}) {
          open(std::string(place, ' ') + byte + "9", capacity);
          const bool at_end = keep_cr ? seek_eoln(*file_) : seek_eof(*file_);
          const bool stops = rule_stops_blank_scan(c, keep_cr, ends);
          EXPECT_EQ(at_end, stops && (rule_end_mark(c) || (keep_cr && rule_line_end(c, ends))));
          // What is left: the byte itself when it stopped the scan, else the 9.
          const std::string rest = stops ? (rule_line_stop(c, ends) ? "" : byte + "9") : "9";
          EXPECT_EQ(read_line(*file_, 255).view(), rest);
        }

        // A line is cut to 255 bytes.
        open(std::string(place, 'a') + byte + "9\rZ", capacity);
        const std::string line =
            rule_line_stop(c, ends) ? std::string(place, 'a') : std::string(place, 'a') + byte + "9";
        EXPECT_EQ(read_line(*file_, 255).view(), line.substr(0, 255));

        open(std::string(place, 'a') + byte + "9\rZ", capacity);
        skip_line(*file_);
        EXPECT_EQ(read_line(*file_, 255).view(), rule_end_mark(c) ? "" : rule_line_end(c, ends) ? "9" : "Z");

        open("7" + byte + "8", capacity);
        const int32_t number = read_int(*file_);
        const int16_t status = io_result();
        if (rule_token_byte(c)) {
          EXPECT_EQ(number == 7 * 100 + (c - '0') * 10 + 8 && status == 0, c >= '0' && c <= '9');
        } else {
          EXPECT_EQ(number, 7);
          EXPECT_EQ(status, 0);
        }
      }
    }
  }
  }
}

}  // namespace
