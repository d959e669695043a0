#include "zarpa.h"

int main(int argc, char** argv) { check_zarpa(start_test_run(zarpa_config, argc, argv)); }
