#pragma once

#include "info_answer.h"
#include "judge_request.h"
#include "run/checker_run.h"

// testlib-<name>: one checker called as testlib's checkers are, by DMOJ,
// Polygon, ejudge, Hydro and LibreOJ (testlib_protocol.h for the call and
// the results). The three files are read where they lie and must be regular
// files, so every read ends: no time bound is armed. The run starts no
// process or thread and writes no file but the result file. Gives the exit
// status, for main to end with.
int run_testlib_program(const CheckerEntry& checker, int argc, char** argv);

// Its steps, which the fuzz targets take too: --help, -h or --version
// anywhere answered (the run ends when one is asked for) ...
StepEnd answer_testlib_info_if_asked(const CheckerEntry& checker, int argc, char** argv);
// ... and a call refused: the FAIL and its reason on standard error alone,
// since a refused call writes no result file (its words may name a jury's
// file there); gives the FAIL's status.
int refuse_testlib_call(const ParsedRequest& parsed);
