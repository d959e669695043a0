#include "olmo.h"

int main(int argc, char** argv) {
  TestRun run;
  start_test_run(run, olmo_config, argc, argv);
  open_output(run, olmo_config);
  check_olmo(run);
}
