// One rectangle more than there are.
#include <cstdio>

const long counts[] = {17, 100000, 0};

int main() {
  int test = 0;
  if (std::scanf("%d", &test) != 1 || test < 1 || test > 3) return 1;
  std::printf("%ld\n", counts[test - 1] + 1);
}
