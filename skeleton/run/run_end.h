#pragma once

#include "status/run_step.h"
#include "status/source_location.h"

// The two ways a run ends: the run-time error report, or normally. Both flush
// and close the screen first.

// Passes the screen's text on (a failure there is found here), then ends the
// run with the run-time error report when a code is pending in the I/O status.
void check_io(SourceLocation where = SourceLocation::current());

// Ends the run with the run-time error report for `code` (error_report.h):
// the screen is flushed, the report's line follows, and the code becomes the
// exit status. Result files still open are not written out. A judge
// program's run ends in its own ending instead (run_ending.h).
[[noreturn]] void run_error(int code, SourceLocation where = SourceLocation::current());

// The same for a step of the start-up or the verdict: the report's location
// is the step (run_step.h) instead of the source line.
void check_io(RunStep step);
[[noreturn]] void run_error(int code, RunStep step);

// Ends the run normally: the screen is flushed and closed, then the process exits.
[[noreturn]] void end_run(int status);
