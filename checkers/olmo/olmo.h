#pragma once

#include "run/checker_run.h"

// The decoded-message checker: the output's lines must equal the reference's,
// with one point taken for each upper-case X or O, which counts as lower case.
extern const CheckerConfig olmo_config;
Verdict check_olmo(TestRun& run);

// The entry, after the start-up has opened the reference: the steps of the
// check in their order, from the output's opening to the verdict, which it
// gives back.
Verdict enter_olmo(TestRun& run);
