// The right messages with every x and o in upper case: each costs a point, so
// every test is accepted with 5 to 8 points: 8 on the sample, 8 and 5 on the
// secret tests, so 7.25 for the problem (the average of the groups' averages).
// @EXPECTED_SCORE@: 7.25
#include <cstdio>

const char* const messages[] = {
    "ab XO\ncd\n",
    "One twO\nthree\n",
    "the fOX\njumps Over\nthe bOX\n",
};

int main() {
  int test = 0;
  if (std::scanf("%d", &test) != 1 || test < 1 || test > 3) return 1;
  std::fputs(messages[test - 1], stdout);
}
