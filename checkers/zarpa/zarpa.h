#pragma once

#include "checker_run.h"

// The matrix checker: the output must hold the expected matrix line by line
// and value by value.
extern const CheckerConfig zarpa_config;
[[noreturn]] void check_zarpa(TestRun& run);
