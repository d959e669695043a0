#pragma once

#include <string>

#include "report_text.h"

// Why standard input cannot be read as the team output (closed, open for
// writing only, a folder, or a terminal), or "". Asked first, while a closed
// descriptor 0 is still closed.
std::string standard_input_failure();

// Notes whether standard error was open for writing when the program started.
// Asked first, while a closed descriptor 2 is still closed: the /dev/null put
// there then would swallow a message that CMS must show.
void note_standard_error_at_start();
// What note_standard_error_at_start found; true when it was not asked.
bool standard_error_open_at_start();

// Standard input, the team output, read as it comes: a pipe that the judge
// left non-blocking is made blocking, the time bound limiting the wait.
void read_standard_input_as_it_comes();

// Moves the judge's standard output to a descriptor of its own and puts in
// its place a pipe that nothing reads, as the check's screen: the lines a
// check shows there are not the judge's (at most a few hundred bytes a run,
// far below what a pipe holds). "" when done, else why not.
std::string set_standard_output_aside();

// Standard output as the judge gave it, where only the protocol writes.
int judge_standard_output();
