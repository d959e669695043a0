/*
 * Ends the process through _Exit, so no atexit handler or static destructor runs.
 */
#include "run/process_exit.h"

#include <cstdlib>

void exit_process(int status) { std::_Exit(status); }
