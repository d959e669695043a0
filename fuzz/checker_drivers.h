#pragma once

#include <functional>
#include <string_view>

#include "checker_entry.h"

// The checkers as the fuzz targets run them, taken from the registry of
// checkers: each runs as its program's main runs it. Only checker_drivers.cpp
// and judge_drivers.cpp run the programs' code.

// Runs the registry's checker `name` as one whole process would run, inside
// this one, and gives its exit status. Standard output and the working
// directory are the caller's.
int run_driven(std::string_view name, int argc, char** argv);

// The registry's checker `name`; a name that is not there traps.
const CheckerEntry& registered_checker(std::string_view name);

// Runs `body`, which ends the process, up to that end, which returns here
// instead: gives the exit status. The I/O status starts clear, as a new
// process's does.
int until_process_end(const std::function<void()>& body);
