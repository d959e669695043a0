#pragma once

#include <cstddef>
#include <cstdint>
#include "system/text_view.h"

#include "reading/byte_class.h"
#include "text/short_text.h"
#include "text/text_file.h"

// Reading a text file open for reading, with the byte classes of
// byte_class.h and the file's own line ends (its read rules, set where it was
// opened: CR alone under the contest's rules, the default; CR or a lone LF
// for a judge). The rules of the readers:
// - no operation reads past the end mark or consumes it, and the physical end
//   of the file behaves the same way;
// - only skip_line consumes one LF that follows a CR at once (a LF that ends
//   a line alone is its line end);
// - a number token is a run of at most 32 non-blank bytes; the rest of a
//   longer run stays unread for the next operation.
// While a code is pending in the I/O status every operation consumes nothing
// and gives its empty result: 0, empty text, true for the end tests. A file
// not open for reading sets 104 and gives the same results.

constexpr std::size_t max_token_length = 32;

constexpr std::size_t max_line_length = ShortText::capacity;

// Skips blank bytes across lines, then parses one token. At the end mark or
// the physical end gives 0, without failure unless the file's missing numbers
// fail (100, text_file.h); a token without the number syntax sets 106 and
// gives 0.
int32_t read_int(TextFile& file);

// read_int for a 16-bit value: the low 16 bits of the number, as two's complement.
inline int16_t read_int16(TextFile& file) { return static_cast<int16_t>(read_int(file)); }

// The rest of the current line up to, not including, the next line end or end mark,
// at most `max` bytes (never more than 255). Nothing beyond is consumed.
ShortText read_line(TextFile& file, std::size_t max);

// Consumes through the next line end: a CR and one LF right after it, or a
// lone LF that ends a line; stops before an end mark, and at the physical end.
void skip_line(TextFile& file);

// Skips blank bytes, line ends included; true at the end mark or physical end.
bool seek_eof(TextFile& file);

// Skips blank bytes other than line ends; true at a line end, the end mark or
// the physical end.
bool seek_eoln(TextFile& file);

struct ParsedNumber {
  int32_t value;
  bool ok;
};

// The number syntax: an optional "+" or "-", then either "$" and hexadecimal
// digits (each shifts the 32-bit value left by four bits and a one bit must not
// be shifted out; the pattern is taken as it is, so $FFFFFFFF is -1) or
// decimal digits (before each further digit the value must be below 268435456;
// the signed result must fit 32 bits). The whole token must be used up.
ParsedNumber parse_number(TextView token);
