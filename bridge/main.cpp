#include "judge_program.h"

int main(int argc, char** argv) { run_bridge_program(argc, argv); }
