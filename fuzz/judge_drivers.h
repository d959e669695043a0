#pragma once

#include <string_view>

// The judge programs as the judge fuzz targets run them: the command line
// parsed as judge-<name> or judge-bridge parses it, then the grading as a
// judge program starts it (the check's screen and standard input made ready),
// inside this process. Only judge_drivers.cpp runs the judge programs' code.

// Runs the registry's checker `name` as its judge program judge-<name> (or
// judge-bridge, with `bridge`) would, on the words `argv`, and gives the exit
// status: --help, -h and --version answered, a refused call reported, any
// other graded. The time bound is not armed: the fuzzer keeps its own; the
// status it would end the run with is put in `bound_status` (-1 when the
// call only asked for the usage or the version).
// Standard input, output and error are the caller's; call
// set_judge_output_aside once first.
int run_judge_driven(std::string_view name, bool bridge, int argc, char** argv, int& bound_status);

// The same for testlib-<name>, on testlib's words `argv`, which arms no bound.
int run_testlib_driven(std::string_view name, int argc, char** argv);

// As a judge program does once at its start: the judge's standard output is
// kept apart (the protocol writes there, to `judge_output`), and the check's
// own screen goes to `screen`.
void set_judge_output_aside(int judge_output, int screen);
