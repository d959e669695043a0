/*
 * Finds the path a name stands for when its case may differ from the entry's. The directory is
 * listed only after the exact spelling is not found.
 */
#include "name_match.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool entry_exists(const std::string& path) {
  struct stat info{};
  // With lstat a symbolic link to nothing still counts as an entry.
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

NameMatch match_name(std::string_view name) {
  std::string exact(name);
  if (name.empty() || entry_exists(exact)) return {exact};

  const auto slash = name.find_last_of('/');
  // Only the last component is matched regardless of case: "a/B.txt" lists "a/" for "B.txt".
  const std::string directory = slash == std::string_view::npos ? "." : std::string(name.substr(0, slash + 1));
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string prefix = slash == std::string_view::npos ? "" : directory;

  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) {
    const int error = errno;
    return {exact, error};
  }
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view candidate(entry->d_name);
    if (!equal_ignoring_case(candidate, base)) continue;
    // readdir promises no order, so the smallest name is kept: "OUT.txt" wins over "Out.txt"
    // whichever comes first.
    if (!found || candidate < std::string_view(best)) {
      best.assign(candidate);
      found = true;
    }
  }
  closedir(listing);
  if (found) return {prefix + best};
  return {exact};
}

std::string resolve_name(std::string_view name) { return match_name(name).path; }
