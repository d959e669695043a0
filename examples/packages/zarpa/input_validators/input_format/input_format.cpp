// One line: the number of columns and the number of rows, each from 1 to 50
// (the most the checker holds), a single space between them.
#include "input_validation.h"

int main() {
  InputText input = load_input();
  expect_integer(input, 1, 50);
  expect_byte(input, ' ');
  expect_integer(input, 1, 50);
  expect_byte(input, '\n');
  accept(input);
}
