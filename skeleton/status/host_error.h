#pragma once

#include <cstdint>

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
