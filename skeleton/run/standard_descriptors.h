#pragma once

#include "run/run_end.h"
#include "system/host.h"

// prepare_standard_descriptors is the host's (system/host.h).


// Makes the process safe to run under any harness (standard_descriptors.h): a
// screen whose reader went away, or a result file held at a file-size limit,
// then gives 101. A closed standard descriptor that cannot be filled is the
// run's error, with the host's code, and false: the run ends before any file
// is opened. Then opens the screen.
bool prepare_process(RunError& error);
