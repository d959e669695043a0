#pragma once

#include <string_view>

// The checkers as the fuzz targets run them, taken from the registry of
// checkers: each runs as its program's main runs it. Only checker_drivers.cpp
// runs the programs' code.

// Runs the registry's checker `name` as one whole process would run, inside
// this one, and gives its exit status. Standard output and the working
// directory are the caller's.
int run_driven(std::string_view name, int argc, char** argv);
