#include "run/process_exit.h"

#include <unistd.h>

void exit_process(int status) { _exit(status); }
