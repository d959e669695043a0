#pragma once

#include <string_view>

#include "run/checker_run.h"

// The checkers as the fuzz targets run them, taken from the registry of
// checkers: each runs as its program's main runs it. Only checker_drivers.cpp
// and judge_drivers.cpp run the programs' code.

// Runs the registry's checker `name` as one whole process would run, inside
// this one, and gives its exit status. Standard output and the working
// directory are the caller's.
int run_driven(std::string_view name, int argc, char** argv);

// The registry's checker `name`; a name that is not there traps.
const CheckerEntry& registered_checker(std::string_view name);
