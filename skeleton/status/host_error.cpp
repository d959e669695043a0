/*
 * Turns errno values into status codes by a plain switch; it reads neither errno nor the pending
 * status, so the caller passes the one and records the other.
 */
#include "status/host_error.h"

#include <cerrno>

#include "status/io_status.h"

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
    case EDQUOT:
      return code_disk_write;
    case ENOMEM:
      return code_heap_overflow;
    default:
      return code_access_denied;
  }
}

int16_t write_failure_code() { return code_disk_write; }
