#pragma once

#include "checker_entry.h"

// The two kinds of program a judge runs, over the same grading:
// - judge-<name>: one checker, the protocol told by the command line's words;
// - judge-bridge: any checker of the registry, named with its protocol.
// Neither returns.
[[noreturn]] void run_judge_program(const CheckerEntry& checker, int argc, char** argv);
[[noreturn]] void run_bridge_program(int argc, char** argv);
