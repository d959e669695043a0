#include "tavik.h"

int main(int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, tavik_config, argc, argv);
  const TavikInput input = read_tavik_input(run);
  open_output(run, tavik_config);
  check_tavik(run, input);
}
