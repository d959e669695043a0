#pragma once

#include "run/checker_run.h"

// The matrix checker: the output must hold the expected matrix line by line
// and value by value.
extern const CheckerConfig zarpa_config;
Verdict check_zarpa(TestRun& run);

// The entry, after the start-up has opened the reference: the steps of the
// check in their order, from the output's opening to the verdict, which it
// gives back.
Verdict enter_zarpa(TestRun& run);
