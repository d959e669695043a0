// One line: the test's number, from 1 to 1000. The checker reads no input;
// the number only tells the tests apart.
#include "input_validation.h"

int main() {
  InputText input = load_input();
  expect_integer(input, 1, 1000);
  expect_byte(input, '\n');
  accept(input);
}
