/*
 * Finds a file whose name may differ in ASCII case, and opens it. resolve_name tries the exact
 * spelling first and scans the directory only when that entry is missing. open_matching opens the
 * resulting path, and open_read hands the descriptor to a TextFile once the host reports a regular
 * file. is_file_named resolves its name the same way, but compares device and inode.
 */
#include "text/name_match.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "status/io_status.h"
#include "text/text_file.h"

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool entry_exists(const char* path) {
  struct stat info{};
  // lstat does not follow links, so a dangling symbolic link still counts as an entry and keeps
  // its exact spelling.
  return lstat(path, &info) == 0;
}

// Copies `text` into `out`, NUL-terminated.
void copy_text(char (&out)[max_path_length + 1], TextView text) {
  // Nothing here bounds the copy: the text must be at most max_path_length bytes, which
  // resolve_name checks first.
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

}  // namespace

FoundName resolve_name(TextView name) {
  FoundName found{};
  // A cut name would be another file's: a name that does not fit is the
  // host's "name too long".
  if (name.size() > max_path_length) {
    found.listing_error = ENAMETOOLONG;
    return found;
  }
  copy_text(found.path, name);
  if (name.empty() || entry_exists(found.path)) return found;

  const auto slash = name.find_last_of('/');
  // For "data/Test.in" the slash is at 4 and base_start is 5, giving the directory "data/" and the
  // base "Test.in". Keeping the slash makes "/x" search the root.
  const std::size_t base_start = slash == TextView::npos ? 0 : slash + 1;
  const TextView base = name.substr(base_start);
  char directory[max_path_length + 1];
  copy_text(directory, slash == TextView::npos ? TextView(".") : name.substr(0, base_start));

  DIR* listing = opendir(directory);
  if (listing == nullptr) {
    found.listing_error = errno;
    return found;
  }
  // The match has the length of `base`, so it takes the place of base in path.
  char* const best = found.path + base_start;
  bool matched = false;
  while (const dirent* entry = readdir(listing)) {
    const TextView candidate(entry->d_name);
    if (!equal_ignoring_case(candidate, base)) continue;
    // Until the first match, best still holds the requested spelling, which must not compete;
    // afterwards the smaller name in byte order wins, whatever order readdir gives.
    if (!matched || candidate < TextView(best, base.size())) {
      std::memcpy(best, candidate.data(), candidate.size());
      matched = true;
    }
  }
  closedir(listing);
  return found;
}

MatchedOpen open_matching(TextView name, int flags) {
  const FoundName found = resolve_name(name);
  if (found.listing_error != 0) {
    set_io_status(host_failure_code(found.listing_error));
    return {-1, found.listing_error != ENAMETOOLONG};
  }
  const int descriptor = ::open(found.path, flags | O_CLOEXEC, 0666);
  if (descriptor < 0) set_io_status(host_failure_code(errno));
  return {descriptor, false};
}

// The handle opened by its name (text_file.h).

ReadOpen open_read(TextFile& file) {
  if (!file.start_open()) return ReadOpen::failed;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the kind can be
  // checked on the descriptor itself.
  const MatchedOpen opened = open_matching(file.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (opened.descriptor < 0) return opened.folder_not_listed ? ReadOpen::folder_not_listed : ReadOpen::failed;
  const FileFacts facts = file_facts(opened.descriptor);
  if (facts.error != 0 || facts.kind != FileKind::regular) {
    close_descriptor(opened.descriptor);
    set_io_status(code_access_denied);
    return ReadOpen::failed;
  }
  file.adopt(opened.descriptor, FileMode::reading, facts);
  return ReadOpen::opened;
}

bool is_file_named(const TextFile& file, TextView name) {
  const FileIdentity opened = file.identity();
  struct stat info{};
  // stat follows links, so a symbolic link to the opened file counts as that file.
  if (!opened.known || stat(resolve_name(name).path, &info) != 0) return false;
  return info.st_dev == opened.device && info.st_ino == opened.inode;
}
