// Creating a file that holds its first text from the moment its name appears.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decimal.h"
#include "host_error.h"
#include "io_status.h"
#include "name_match.h"
#include "result_file.h"
#include "take_back.h"

namespace {

constexpr int max_link_hops = 40;

// A path held in place, NUL-terminated for the host's calls.
struct PathText {
  char text[max_path_length + 1] = {};
  std::size_t length = 0;

  // False when the piece does not fit.
  bool append(std::string_view piece) {
    if (piece.size() > max_path_length - length) return false;
    if (piece.empty()) return true;  // an empty view may have no bytes to point at
    std::memcpy(text + length, piece.data(), piece.size());
    length += piece.size();
    text[length] = '\0';
    return true;
  }
  std::string_view view() const { return {text, length}; }
};

std::string_view directory_of(std::string_view name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

// The name, in the same directory, under which a new file is first written:
// ".~", the base name, "." and the process id.
PathText temporary_name_for(std::string_view name) {
  const std::string_view directory = directory_of(name);
  const DecimalText pid(static_cast<int32_t>(getpid()));
  PathText temporary;
  for (const std::string_view piece : {directory, std::string_view(".~"), name.substr(directory.size()),
                                       std::string_view("."), pid.view()}) {
    temporary.append(piece);
  }
  return temporary;
}

// The path where a new file of this name must appear: the name itself, or,
// when it is a symbolic link to nothing yet, the end of the chain of links.
// False (3) for a chain that never ends.
// A target too long to hold is 3 as well, as the host's "name too long" is.
bool creation_path(std::string_view name, PathText& path) {
  path = PathText{};
  path.append(name);
  for (int hop = 0; hop < max_link_hops; ++hop) {
    struct stat info{};
    if (lstat(path.text, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[max_path_length + 1];
    const ssize_t length = readlink(path.text, target, sizeof target);
    if (length <= 0) return true;
    if (static_cast<std::size_t>(length) >= sizeof target) break;
    const std::string_view next(target, static_cast<std::size_t>(length));
    PathText followed;
    if (next.front() != '/') followed.append(directory_of(path.view()));
    if (!followed.append(next)) break;
    path = followed;
  }
  set_io_status(code_path_not_found);
  return false;
}

// One way of creating a file: `refused` when the file system does not offer
// it (the next way is tried), `failed` with the status set.
enum class Way { created, taken, failed, refused };
struct Attempt {
  Way way;
  int descriptor = -1;
};

// What a way's first text is: the bytes and the path they must appear under.
struct NewFile {
  const PathText& path;
  const unsigned char* text;
  std::size_t length;
};

// A file being made cannot itself be missing: a missing entry is a folder on
// its way (a link into a folder that is not there), so the path is not found.
Attempt failed_with(int error_number) {
  set_io_status(error_number == ENOENT ? code_path_not_found : host_failure_code(error_number));
  return {Way::failed};
}

// The end of a way that gives the file its name: created, the name taken
// (another run created it first), refused by the file system, or failed.
Attempt named(int descriptor, int error_number) {
  if (error_number == 0) return {Way::created, descriptor};
  ::close(descriptor);
  if (error_number == EEXIST) return {Way::taken};
  const bool refused = error_number == ENOENT || error_number == EPERM || error_number == EOPNOTSUPP ||
                       error_number == EXDEV || error_number == EINVAL || error_number == ENOSYS;
  return refused ? Attempt{Way::refused} : failed_with(error_number);
}

// A file without a name in the target's directory, holding the text.
int unnamed_file_with(const NewFile& file, Attempt& refusal) {
  PathText directory;
  directory.append(directory_of(file.path.view()));
  const int descriptor =
      ::open(directory.length == 0 ? "." : directory.text, O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const bool refused = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    refusal = refused ? Attempt{Way::refused} : failed_with(errno);
    return -1;
  }
  if (write_taking_back_a_cut(descriptor, file.text, file.length)) return descriptor;
  ::close(descriptor);
  refusal = {Way::failed};
  return -1;
}

int link_through_proc(int descriptor, const PathText& path) {
  PathText self;
  self.append("/proc/self/fd/");
  self.append(DecimalText(descriptor).view());
  return linkat(AT_FDCWD, self.text, AT_FDCWD, path.text, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int link_from_descriptor(int descriptor, const PathText& path) {
  return linkat(descriptor, "", AT_FDCWD, path.text, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// The text goes into a file without a name, which then appears under its name
// with the text in it; a run killed before that leaves nothing behind.
Attempt create_unnamed(const NewFile& file, int (*give_name)(int, const PathText&)) {
  Attempt refusal{Way::refused};
  const int descriptor = unnamed_file_with(file, refusal);
  if (descriptor < 0) return refusal;
  return named(descriptor, give_name(descriptor, file.path));
}

// The text is written under a temporary name, which `give_name` turns into
// the file's own without replacing another's; the temporary name never stays.
Attempt create_through_temporary(const NewFile& file, int (*give_name)(const char*, const char*)) {
  const PathText temporary = temporary_name_for(file.path.view());
  unlink(temporary.text);
  const int descriptor = ::open(temporary.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) return failed_with(errno);
  if (!write_taking_back_a_cut(descriptor, file.text, file.length)) {
    unlink(temporary.text);
    ::close(descriptor);
    return {Way::failed};
  }
  const int error = give_name(temporary.text, file.path.text);
  unlink(temporary.text);
  return named(descriptor, error);
}

int hard_link(const char* from, const char* to) { return link(from, to) == 0 ? 0 : errno; }

int rename_without_replacing(const char* from, const char* to) {
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// The name created exclusively: only an empty file is whole from the moment
// its name appears.
Attempt create_exclusive(const NewFile& file) {
  if (file.length > 0) return {Way::refused};
  const int descriptor = ::open(file.path.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) return {Way::taken};
  if (descriptor < 0) return failed_with(errno);
  return {Way::created, descriptor};
}

Attempt create_by(CreationWay way, const NewFile& file) {
  switch (way) {
    case CreationWay::unnamed:
      return create_unnamed(file, link_through_proc);
    case CreationWay::unnamed_by_descriptor:
      return create_unnamed(file, link_from_descriptor);
    case CreationWay::temporary_linked:
      return create_through_temporary(file, hard_link);
    case CreationWay::temporary_renamed:
      return create_through_temporary(file, rename_without_replacing);
    case CreationWay::exclusive:
      return create_exclusive(file);
  }
  return {Way::refused};
}

// Each way from `first` on, until one is not refused.
Attempt create_from(CreationWay first, const NewFile& file) {
  for (auto way = static_cast<int>(first); way <= static_cast<int>(CreationWay::exclusive); ++way) {
    const Attempt attempt = create_by(static_cast<CreationWay>(way), file);
    if (attempt.way != Way::refused) return attempt;
  }
  set_io_status(code_access_denied);
  return {Way::failed};
}

}  // namespace

CreateOutcome create_new(TextFile& file, std::string_view first_text, CreationWay first_way) {
  if (!file.start_open()) return CreateOutcome::failed;
  const FoundName found = resolve_name(file.name());
  if (found.listing_error != 0) {
    set_io_status(host_failure_code(found.listing_error));
    return CreateOutcome::failed;
  }
  PathText path;
  if (!creation_path(found.path, path)) return CreateOutcome::failed;
  const NewFile new_file{path, reinterpret_cast<const unsigned char*>(first_text.data()), first_text.size()};
  // An empty file needs no care: it is whole from the moment it appears.
  const Attempt attempt = create_from(first_text.empty() ? CreationWay::exclusive : first_way, new_file);
  if (attempt.way == Way::taken) return CreateOutcome::already_exists;
  if (attempt.way != Way::created) return CreateOutcome::failed;
  struct stat info{};
  if (fstat(attempt.descriptor, &info) != 0) {
    set_io_status(host_failure_code(errno));
    ::close(attempt.descriptor);
    return CreateOutcome::failed;
  }
  file.adopt(attempt.descriptor, FileMode::writing, info);
  return CreateOutcome::created;
}
