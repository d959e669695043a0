#pragma once

#include "run/checker_run.h"

// The panel-count checker: the length must equal the reference's, and the
// panel count must lie between the reference's minimum and the two limits of
// the test's input file.
extern const CheckerConfig tavik_config;

// The two limits of "Tavik.in", read after the result files are open and
// before the output is.
struct TavikInput {
  int16_t replace_count = 0;
  int16_t panels_given = 0;
};
TavikInput read_tavik_input(TestRun& run);

Verdict check_tavik(TestRun& run, const TavikInput& input);

// The entry, after the start-up has opened the reference: the steps of the
// check in their order, from the output's opening to the verdict, which it
// gives back.
Verdict enter_tavik(TestRun& run);
