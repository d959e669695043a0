#pragma once

#include <string_view>

#include "text_file.h"

// Opens a result file for appending. Only when it does not exist (code 2) is it
// created, holding `header` as its first line when the header is not empty.
// Any other failure, of the append or of the creation, is left in the status
// for the caller's check: an existing file is never truncated.
void open_result_file(TextFile& file, std::string_view header);
