#pragma once

#include "run/checker_run.h"

// testlib-<name>: one checker called as testlib's checkers are, by DMOJ,
// Polygon, ejudge, Hydro and LibreOJ (testlib_protocol.h for the call and
// the results). The three files are read where they lie and must be regular
// files, so every read ends: no time bound is armed. The run starts no
// process or thread and writes no file but the result file. Gives the exit
// status, for main to end with.
int run_testlib_program(const CheckerEntry& checker, int argc, char** argv);
