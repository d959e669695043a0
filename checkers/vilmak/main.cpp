#include "vilmak.h"

int main(int argc, char** argv) {
  TestRun run;
  start_test_run(run, vilmak_config, argc, argv);
  open_output(run, vilmak_config);
  check_vilmak(run);
}
