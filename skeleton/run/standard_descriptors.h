#pragma once

// prepare_standard_descriptors, the host's (system/host.h).
#include "system/host.h"


// Makes the process safe to run under any harness (standard_descriptors.h): a
// screen whose reader went away, or a result file held at a file-size limit,
// then gives 101. A closed standard descriptor that cannot be filled ends the
// run at once with the run-time error report for the host's code, before any
// file is opened. Then opens the screen.
void prepare_process();
