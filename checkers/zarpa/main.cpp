#include "zarpa.h"

int main(int argc, char** argv) {
  TestRun run;
  start_test_run(run, zarpa_config, argc, argv);
  open_output(run, zarpa_config);
  check_zarpa(run);
}
