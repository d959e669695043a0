#pragma once

#include "run/checker_run.h"

// The rectangle-count checker: the first number of the output must equal the
// first number of the reference, on all 32 bits.
extern const CheckerConfig vilmak_config;
Verdict check_vilmak(TestRun& run);

// The entry, after the start-up has opened the reference: the steps of the
// check in their order, from the output's opening to the verdict, which it
// gives back.
Verdict enter_vilmak(TestRun& run);
