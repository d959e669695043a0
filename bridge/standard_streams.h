#pragma once

#include <string>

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

// Writes all of `text` to `descriptor`; false when it cannot, or when a pipe
// there stays full past the bound of descriptor_write.h.
bool write_text(int descriptor, const std::string& text);
// The same without waiting: a pipe that is full now takes nothing more.
bool write_text_now(int descriptor, const std::string& text);

// `text` as one line: each control byte, CR and LF included, becomes '?', so
// that a reason naming a path with a line end in it still fits its one line.
std::string one_line(std::string text);
