#pragma once

#include "run/run_end.h"

// Makes a process safe to run under any harness: descriptors 0, 1 and 2 that
// were left closed are opened on /dev/null, so that no file the process opens
// takes their place and receives what is meant for them; SIGPIPE is ignored,
// so that a standard output whose reader went away is a write failure, not a
// killed process; SIGXFSZ likewise, so that a file held at a file-size limit
// that the harness set for the contestant's program fails its write instead.
// Returns 0, or the host's error number when a closed descriptor could not be
// filled: the caller must then end the run before it opens any file, or that
// file would become standard output.
int prepare_standard_descriptors();


// Makes the process safe to run under any harness (standard_descriptors.h): a
// screen whose reader went away, or a result file held at a file-size limit,
// then gives 101. A closed standard descriptor that cannot be filled is the
// run's error, with the host's code, and false: the run ends before any file
// is opened. Then opens the screen.
bool prepare_process(RunError& error);
