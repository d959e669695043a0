#pragma once

#include <cstdint>
#include "system/text_view.h"

// The process's one I/O status. A failing file operation leaves its code here;
// while a code is pending, reads and writes do nothing, and the next guarded
// operation (an operation followed at once by check_io, run_end.h) makes it
// the run's error, for the run-time error report.

// Codes of this layer; host failures map to 2, 3, 4, 5, 101 and 203 (host_failure_code).
constexpr int16_t code_file_not_found = 2;
constexpr int16_t code_path_not_found = 3;
constexpr int16_t code_too_many_open_files = 4;
constexpr int16_t code_access_denied = 5;
// A judge's own file ended where the check reads a number (MissingNumber::fails,
// text_file.h); the checkers run by the contest's harness read 0 there instead.
constexpr int16_t code_read_past_end = 100;
constexpr int16_t code_disk_write = 101;
constexpr int16_t code_not_assigned = 102;
constexpr int16_t code_not_open = 103;
constexpr int16_t code_not_open_for_input = 104;
constexpr int16_t code_not_open_for_output = 105;
constexpr int16_t code_invalid_number = 106;
// A result file keeps text of this run that could not be taken back: another
// writer appended after it, or the file refuses to be cut (append-only). The
// result files then disagree, and the harness must look at them.
constexpr int16_t code_result_files_disagree = 107;
// A test's input file declares a matrix larger than the checker holds.
constexpr int16_t code_size_out_of_range = 201;
// The host has no memory left for what a step needs.
constexpr int16_t code_heap_overflow = 203;

// The words for a code, the one table of their meanings: "file not found",
// "invalid number", ...; "" for a code this layer does not name.
TextView code_meaning(int code);

// Records a failure, replacing any code already pending.
void set_io_status(int16_t code);

// True while a failure is pending; reads and writes then do nothing.
bool io_pending();

// Returns the pending code and resets it to 0.
int16_t io_result();

// Maps a failure of the host (an errno value) to the status code that the
// checkers report. Opening, reading, truncating and closing:
//   ENOENT                                  2  file not found
//   ENOTDIR, ELOOP, ENAMETOOLONG            3  path not found
//   EMFILE, ENFILE                          4  too many open files
//   ENOSPC, EDQUOT                        101  no room left, creating a file included
//   ENOMEM                                203  no memory left
//   EACCES, EPERM, EISDIR, EROFS, others    5  access denied
int16_t host_failure_code(int error_number);

// Writing, and closing a file open for writing: every failure is 101, whatever
// the host's reason.
int16_t write_failure_code();
