#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A broken property traps, so that libFuzzer keeps the input that broke it.
inline void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Writes all of `bytes` to the descriptor, however the host splits the write.
inline void write_whole_descriptor(int descriptor, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
    require(wrote > 0);
    done += static_cast<std::size_t>(wrote);
  }
}

// Writes `size` bytes as the whole content of the file `name`.
inline void write_whole_file(const std::string& name, const uint8_t* data, std::size_t size) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  require(fd >= 0);
  write_whole_descriptor(fd, std::string_view(reinterpret_cast<const char*>(data), size));
  close(fd);
}

// The whole content of the file at `path`.
inline std::string read_whole_file(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  require(fd >= 0);
  char block[4096];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(got));
  require(got == 0);
  close(fd);
  return bytes;
}

// The names of the folder's entries, but "." and "..".
inline std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = opendir(folder.c_str());
  require(listing != nullptr);
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

// The pick at `which` of a choices section: its byte counted from the digit
// 0, modulo `count`; 0 where the section is too short to hold it.
inline unsigned choice(std::string_view picks, std::size_t which, std::size_t count) {
  if (which >= picks.size()) return 0;
  return static_cast<unsigned char>(picks[which] - '0') % count;
}

// An input cut into at most `count` sections at the four bytes "~~~" LF; the
// last section keeps the rest, separators included.
inline std::vector<std::string_view> split_sections(std::string_view bytes, std::size_t count) {
  constexpr std::string_view separator = "~~~\n";
  std::vector<std::string_view> sections;
  while (sections.size() + 1 < count) {
    const std::size_t end = bytes.find(separator);
    if (end == std::string_view::npos) break;
    sections.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + separator.size());
  }
  sections.push_back(bytes);
  return sections;
}
