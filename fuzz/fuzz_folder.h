#pragma once

#include <string>
#include <string_view>

// The temporary folder, TMPDIR or /tmp, in which a fuzz target makes its own.
std::string temporary_parent();

// Makes the folder `parent`/`name`-XXXXXX for a fuzz target's files, and has
// it removed once the fuzzer is gone, however it ended (a finding included).
// Call it once, from LLVMFuzzerInitialize.
std::string make_fuzz_folder(const std::string& parent, std::string_view name);
