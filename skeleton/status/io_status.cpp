/*
 * Keeps the one pending status code, where 0 means no failure, and turns codes into words and
 * errno values into codes. Setting overwrites, io_pending only looks, and io_result takes the code
 * away. A caller that must keep it therefore stores it again, as close_screen does.
 */
#include "status/io_status.h"

#include <cerrno>


namespace {

int16_t pending_code = 0;

struct CodeMeaning {
  int code;
  TextView meaning;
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

// The view points at a string literal, so it stays valid for the whole run.
TextView code_meaning(int code) {
  for (const CodeMeaning& entry : code_meanings) {
    if (entry.code == code) return entry.meaning;
  }
  return "";
}

void set_io_status(int16_t code) { pending_code = code; }

bool io_pending() { return pending_code != 0; }

// Reading consumes the code: after set_io_status(101), the first call gives 101, the second 0.
int16_t io_result() {
  const int16_t code = pending_code;
  pending_code = 0;
  return code;
}

int16_t host_failure_code(int error_number) {
  switch (error_number) {
    case ENOENT:
      return code_file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return code_path_not_found;
    case EMFILE:
    case ENFILE:
      return code_too_many_open_files;
    case ENOSPC:
#ifdef EDQUOT  // Windows has no disk quotas' code
    case EDQUOT:
#endif
      return code_disk_write;
    case ENOMEM:
      return code_heap_overflow;
    // An errno of 0 lands here too and gives 5, so call this only after a failure.
    default:
      return code_access_denied;
  }
}

int16_t write_failure_code() { return code_disk_write; }
