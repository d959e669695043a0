#pragma once

// Makes the process safe to run under any harness: descriptors 0, 1 and 2 that
// were left closed are opened on /dev/null, so that no file of the run takes
// their place and receives screen text; SIGPIPE is ignored, so that a screen
// whose reader went away is a write failure, not a killed process; SIGXFSZ
// likewise, so that a result file held at a file-size limit that the harness
// set for the contestant's program gives 101. Then opens the screen.
void prepare_process();
