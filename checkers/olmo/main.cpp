#include "olmo.h"

int main(int argc, char** argv) { check_olmo(start_test_run(olmo_config, argc, argv)); }
