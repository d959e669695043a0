#pragma once

#include "text/read_rules.h"

// The byte classes of every text file, the one place where they are stated:
// - 0x1A is the end mark: it ends the readable text, and nothing after it is
//   ever read;
// - under the contest's rules (LineEnds::cr) CR (0x0D) alone ends a line; LF
//   (0x0A) is an ordinary blank byte, which only skip_line treats apart (one LF
//   right after a CR goes with the line end);
// - for a judge (LineEnds::cr_or_lf) a lone LF ends a line too, as CR LF
//   does: a file then reads as it would under the contest's rules with every
//   LF that no CR comes right before turned into CR LF. It stays a blank byte;
// - blank bytes are 0x00 to 0x20 except the end mark; 0x21 to 0xFF are
//   non-blank, bytes of 0x80 and above included.
// Every scan and reader tests bytes through these predicates; a block scan
// that tests many bytes at once is checked against them over all 256 values.

constexpr unsigned char end_mark_byte = 0x1A;
constexpr unsigned char carriage_return_byte = 0x0D;
constexpr unsigned char line_feed_byte = 0x0A;
// The largest blank byte: every byte above it is non-blank.
constexpr unsigned char highest_blank_byte = 0x20;


constexpr bool is_end_mark(unsigned char c) { return c == end_mark_byte; }
constexpr bool is_carriage_return(unsigned char c) { return c == carriage_return_byte; }
constexpr bool is_line_end(unsigned char c, LineEnds ends) {
  return is_carriage_return(c) || (ends == LineEnds::cr_or_lf && c == line_feed_byte);
}
constexpr bool is_line_feed(unsigned char c) { return c == line_feed_byte; }
constexpr bool is_blank(unsigned char c) { return c <= highest_blank_byte && !is_end_mark(c); }

// A byte that a token may hold: neither blank nor the end mark.
constexpr bool is_token_byte(unsigned char c) { return !is_blank(c) && !is_end_mark(c); }

// A byte that ends the text of a line: a line end or the end mark.
constexpr bool is_line_stop(unsigned char c, LineEnds ends = LineEnds::cr) {
  return is_line_end(c, ends) || is_end_mark(c);
}

// A byte that stops a blank scan: anything but a blank byte, and a line end
// too when the scan keeps to the current line (`keep_cr`).
constexpr bool stops_blank_scan(unsigned char c, bool keep_cr, LineEnds ends = LineEnds::cr) {
  return !is_blank(c) || (keep_cr && is_line_end(c, ends));
}
