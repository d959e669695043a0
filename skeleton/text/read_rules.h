#pragma once

// The rules a handle's text is read by, a value set where the file is opened:
// the contest's rules unless a judge's start says otherwise.

// Which bytes end a line (the byte classes, reading/byte_class.h): CR alone
// under the contest's rules; CR or a lone LF for a judge.
enum class LineEnds { cr, cr_or_lf };

// What a number read meets where the file's readable content has ended
// (nothing left, blank bytes only, or the end mark): under the contest's rules
// it reads 0. Inside a judge, a judge's own file (its answer, the test's
// input) that ends before the check has its numbers is the judge's error, not
// a value: `fails` (reading.h).
enum class MissingNumber { reads_zero, fails };

struct ReadRules {
  LineEnds line_ends = LineEnds::cr;
  MissingNumber missing_number = MissingNumber::reads_zero;
};
