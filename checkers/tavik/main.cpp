#include "tavik.h"

int main(int argc, char** argv) { check_tavik(start_test_run(tavik_config, argc, argv)); }
