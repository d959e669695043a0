#pragma once
// A build tool's whole-file read and write, as bytes: the single-source
// joiner and the manual pages' filler both take a file whole and write one.

#include <cstdio>
#include <string>

// Appends the file's bytes to `bytes`; false when it cannot be opened or read.
inline bool read_whole_file(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char block[65536];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, count);
  const bool read_all = std::ferror(file) == 0;
  std::fclose(file);
  return read_all;
}

// Replaces the file with `bytes`; false unless every byte is written and the
// file is closed without an error.
inline bool write_whole_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
