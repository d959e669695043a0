#pragma once

#include "test_run.h"

// The panel-count checker: the length must equal the reference's, and the
// panel count must lie between the reference's minimum and the two limits of
// the test's input file.
extern const CheckerConfig tavik_config;
[[noreturn]] void check_tavik(TestRun& run);
