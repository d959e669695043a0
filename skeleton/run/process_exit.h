#pragma once

// The one place where the process ends. Programs exit; a fuzz build links its
// own definition that hands control back to the fuzzer instead.
[[noreturn]] void exit_process(int status);
