/*
 * Writes a block to a descriptor and, when the host stops it part-way, tries to cut the file back
 * by the bytes that got in; the status tells which of the two endings happened.
 */
#include "text/descriptor_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include "status/io_status.h"

bool take_back(int descriptor, std::size_t count) {
  if (count == 0) return true;
  struct stat info{};
  if (fstat(descriptor, &info) != 0) return false;
  if (S_ISCHR(info.st_mode)) return true;
  if (!S_ISREG(info.st_mode)) return false;
  const off_t end = lseek(descriptor, 0, SEEK_CUR);
  // With 30 bytes to take back and the offset at 130, the size must be exactly 130; a larger one
  // means another writer appended, and cutting to 100 would destroy its text.
  if (end < static_cast<off_t>(count) || info.st_size != end) return false;
  if (ftruncate(descriptor, end - static_cast<off_t>(count)) != 0) return false;
  lseek(descriptor, end - static_cast<off_t>(count), SEEK_SET);
  return true;
}

bool write_taking_back_a_cut(int descriptor, const unsigned char* data, std::size_t length) {
  std::size_t done = 0;
  const int error = write_out(descriptor, data, length, done);
  if (error == 0) return true;
  set_io_status(take_back(descriptor, done) ? write_failure_code() : code_result_files_disagree);
  return false;
}
