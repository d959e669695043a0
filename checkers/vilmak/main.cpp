#include "vilmak.h"

int main(int argc, char** argv) { check_vilmak(start_test_run(vilmak_config, argc, argv)); }
