// The reading side of an input validator: it takes a test's input from
// standard input and checks its format exactly, as a sequence of expect_*
// calls ending in accept(). The judge's verdicts are exit 42 (valid) and 43
// (not valid). Plain C++11, since a judge compiles input validators with its
// own flags.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int input_valid = 42;
const int input_invalid = 43;
// No test of these problems comes near this; a larger input is refused unread.
const std::size_t input_bound = 4096;

struct InputText {
  std::string bytes;
  std::size_t at = 0;
};

[[noreturn]] void reject() { std::exit(input_invalid); }

InputText load_input() {
  InputText input;
  char block[1024];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, stdin)) > 0) {
    input.bytes.append(block, count);
    if (input.bytes.size() > input_bound) reject();
  }
  return input;
}

void expect_byte(InputText& input, char byte) {
  if (input.at >= input.bytes.size() || input.bytes[input.at] != byte) reject();
  ++input.at;
}

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// A decimal integer from `low` to `high`: an optional "-", then digits with no
// leading zero (0 itself excepted).
long expect_integer(InputText& input, long low, long high) {
  const bool negative = input.at < input.bytes.size() && input.bytes[input.at] == '-';
  if (negative) ++input.at;
  const std::size_t first = input.at;
  long value = 0;
  while (input.at < input.bytes.size() && is_digit(input.bytes[input.at])) {
    if (input.at - first >= 9) reject();
    value = value * 10 + (input.bytes[input.at] - '0');
    ++input.at;
  }
  const std::size_t digits = input.at - first;
  if (digits == 0 || (digits > 1 && input.bytes[first] == '0') || (negative && value == 0)) reject();
  if (negative) value = -value;
  if (value < low || value > high) reject();
  return value;
}

[[noreturn]] void accept(const InputText& input) {
  if (input.at != input.bytes.size()) reject();
  std::exit(input_valid);
}

}  // namespace
