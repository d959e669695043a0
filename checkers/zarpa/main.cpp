#include "zarpa.h"

int main(int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, zarpa_config, argc, argv);
  open_output(run, zarpa_config);
  check_zarpa(run);
}
