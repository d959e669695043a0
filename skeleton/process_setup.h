#pragma once

// Makes the process safe to run under any harness (standard_descriptors.h): a
// screen whose reader went away, or a result file held at a file-size limit,
// then gives 101. Then opens the screen.
void prepare_process();
