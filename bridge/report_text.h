#pragma once

#include <string>

// The protocols' texts: written whole, and held to one line.

// Writes all of `text` to `descriptor`; false when it cannot, or when a pipe
// there stays full past the bound of system/host.h.
bool write_text(int descriptor, const std::string& text);
// The same without waiting: a pipe that is full now takes nothing more.
bool write_text_now(int descriptor, const std::string& text);

// `text` as one line: each control byte, CR and LF included, becomes '?', so
// that a reason naming a path with a line end in it still fits its one line.
std::string one_line(std::string text);
