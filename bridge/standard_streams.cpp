#include "standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor_write.h"

std::string standard_input_failure() {
  const int flags = fcntl(0, F_GETFL);
  if (flags < 0) return "standard input, the team output, is not open";
  if ((flags & O_ACCMODE) == O_WRONLY) return "standard input, the team output, is not open for reading";
  struct stat info{};
  if (fstat(0, &info) != 0 || S_ISDIR(info.st_mode)) return "standard input, the team output, is a folder";
  return "";
}

bool write_text(int descriptor, const std::string& text) {
  std::size_t done = 0;
  return write_out(descriptor, reinterpret_cast<const unsigned char*>(text.data()), text.size(), done) == 0;
}

std::string one_line(std::string text) {
  for (char& byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7F) byte = '?';
  }
  return text;
}
