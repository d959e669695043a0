#include "vilmak.h"

int main(int argc, char** argv) {
  static TestRun run;  // static storage: its files hold their read buffers in place
  start_test_run(run, vilmak_config, argc, argv);
  open_output(run, vilmak_config);
  check_vilmak(run);
}
