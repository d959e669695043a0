/*
 * Keeps the one status code that file operations leave pending, and the words for each code. A
 * code set by set_io_status stays until io_result hands it over and clears it, so a second
 * io_result in a row gives 0.
 */
#include "io_status.h"

namespace {

int16_t pending_code = 0;

struct CodeMeaning {
  int code;
  std::string_view meaning;
};

constexpr CodeMeaning code_meanings[] = {
    {code_file_not_found, "file not found"},
    {code_path_not_found, "path not found"},
    {code_too_many_open_files, "too many open files"},
    {code_access_denied, "access denied"},
    {code_read_past_end, "read past end of file"},
    {code_disk_write, "disk write error"},
    {code_not_assigned, "file not assigned"},
    {code_not_open, "file not open"},
    {code_not_open_for_input, "file not open for input"},
    {code_not_open_for_output, "file not open for output"},
    {code_invalid_number, "invalid number"},
    {code_result_files_disagree, "result files disagree"},
    {code_size_out_of_range, "range check"},
    {code_heap_overflow, "heap overflow"},
};

}  // namespace

std::string_view code_meaning(int code) {
  for (const CodeMeaning& entry : code_meanings) {
    if (entry.code == code) return entry.meaning;
  }
  return "";
}

// The last call wins: a later code, even 0, replaces one not yet read.
void set_io_status(int16_t code) { pending_code = code; }

bool io_pending() { return pending_code != 0; }

int16_t io_result() {
  const int16_t code = pending_code;
  pending_code = 0;
  return code;
}
