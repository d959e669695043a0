#include "tavik.h"

int main(int argc, char** argv) {
  TestRun run;
  start_test_run(run, tavik_config, argc, argv);
  const TavikInput input = read_tavik_input(run);
  open_output(run, tavik_config);
  check_tavik(run, input);
}
