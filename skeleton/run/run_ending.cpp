/*
 * Keeps one process-wide RunEnding pointer, which it never deletes; null until set.
 */
#include "run/run_ending.h"

namespace {

RunEnding* current_ending = nullptr;

}  // namespace

void set_run_ending(RunEnding* ending) { current_ending = ending; }

RunEnding* run_ending() { return current_ending; }
