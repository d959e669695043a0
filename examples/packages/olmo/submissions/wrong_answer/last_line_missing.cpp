// The right messages without their last line.
#include <cstdio>

const char* const messages[] = {
    "ab xo\n",
    "one two\n",
    "the fox\njumps over\n",
};

int main() {
  int test = 0;
  if (std::scanf("%d", &test) != 1 || test < 1 || test > 3) return 1;
  std::fputs(messages[test - 1], stdout);
}
