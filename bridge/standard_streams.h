#pragma once

#include <string>

// Why standard input cannot be read as the team output (closed, open for
// writing only, or a folder), or "". Asked first, while a closed descriptor 0
// is still closed.
std::string standard_input_failure();

// Writes all of `text` to `descriptor`; false when it cannot, or when a pipe
// there stays full past the bound of descriptor_write.h.
bool write_text(int descriptor, const std::string& text);

// `text` as one line: each control byte, CR and LF included, becomes '?', so
// that a reason naming a path with a line end in it still fits its one line.
std::string one_line(std::string text);
