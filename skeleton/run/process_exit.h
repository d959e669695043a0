#pragma once

// The process's end, called only by a program's main and by a judge program
// once it has graded. Programs exit; a fuzz build links its own definition
// that hands control back to the fuzzer instead.
[[noreturn]] void exit_process(int status);
