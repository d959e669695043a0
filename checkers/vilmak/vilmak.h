#pragma once

#include "checker_run.h"

// The rectangle-count checker: the first number of the output must equal the
// first number of the reference, on all 32 bits.
extern const CheckerConfig vilmak_config;
[[noreturn]] void check_vilmak(TestRun& run);
