#pragma once

// The process's end, called only by the programs' mains, with the status
// their run gave back. It is a library of its own that no fuzz target links:
// a call of it below a main would fail the fuzz build's link.
[[noreturn]] void exit_process(int status);
