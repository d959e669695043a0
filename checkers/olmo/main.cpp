#include "olmo.h"

int main(int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, olmo_config, argc, argv);
  open_output(run, olmo_config);
  check_olmo(run);
}
