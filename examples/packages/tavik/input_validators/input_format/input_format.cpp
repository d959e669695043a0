// One line: three integers from 0 to 10000, single spaces between them.
#include "input_validation.h"

int main() {
  InputText input = load_input();
  expect_integer(input, 0, 10000);
  expect_byte(input, ' ');
  expect_integer(input, 0, 10000);
  expect_byte(input, ' ');
  expect_integer(input, 0, 10000);
  expect_byte(input, '\n');
  accept(input);
}
