// Creating a file that holds its first text from the moment its name appears.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decimal.h"
#include "file_lock.h"
#include "host_error.h"
#include "io_status.h"
#include "name_match.h"
#include "take_back.h"
#include "text_file.h"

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

bool refuses_unnamed_files(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL;
}

// Gives the unnamed file its name; EEXIST when the name is taken.
int link_unnamed(int descriptor, const PathText& path) {
  PathText self;
  self.append("/proc/self/fd/");
  self.append(DecimalText(descriptor).view());
  if (linkat(AT_FDCWD, self.text, AT_FDCWD, path.text, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // Without /proc, the descriptor itself; a privilege some hosts grant.
  if (linkat(descriptor, "", AT_FDCWD, path.text, AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

bool refuses_link(int error_number) {
  return error_number == ENOENT || error_number == EPERM || error_number == EOPNOTSUPP || error_number == EXDEV ||
         error_number == EINVAL;
}

// The text goes into a file without a name in the target's directory, which
// then appears under its name with the text in it; a run killed before that
// leaves nothing behind.
Attempt create_unnamed(const PathText& path, const unsigned char* text, std::size_t length) {
  PathText directory;
  directory.append(directory_of(path.view()));
  const int descriptor =
      ::open(directory.length == 0 ? "." : directory.text, O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (refuses_unnamed_files(errno)) return {Way::refused};
    set_io_status(host_failure_code(errno));
    return {Way::failed};
  }
  if (!write_taking_back_a_cut(descriptor, text, length)) {
    ::close(descriptor);
    return {Way::failed};
  }
  const int error = link_unnamed(descriptor, path);
  if (error == 0) return {Way::created, descriptor};
  ::close(descriptor);
  if (error == EEXIST) return {Way::taken};
  if (refuses_link(error)) return {Way::refused};
  set_io_status(host_failure_code(error));
  return {Way::failed};
}

// Where files without a name are refused: the text is written under a
// temporary name, then the file appears under its own with a hard link, which
// fails when the name is taken.
Attempt create_through_temporary(const PathText& path, const unsigned char* text, std::size_t length) {
  const PathText temporary = temporary_name_for(path.view());
  unlink(temporary.text);
  const int descriptor = ::open(temporary.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    set_io_status(host_failure_code(errno));
    return {Way::failed};
  }
  if (!write_taking_back_a_cut(descriptor, text, length)) {
    unlink(temporary.text);
    ::close(descriptor);
    return {Way::failed};
  }
  const int linked = link(temporary.text, path.text);
  const int link_error = errno;
  unlink(temporary.text);
  if (linked == 0) return {Way::created, descriptor};
  ::close(descriptor);
  if (link_error == EEXIST) return {Way::taken};
  return {Way::refused};
}

// A file system without hard links: the name is created exclusively, and the
// text written under the file's lock, so that a run appending at once waits
// for it.
Attempt create_exclusive(const PathText& path, const unsigned char* text, std::size_t length) {
  const int descriptor = ::open(path.text, O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) return {Way::taken};
  if (descriptor < 0) {
    set_io_status(host_failure_code(errno));
    return {Way::failed};
  }
  if (length == 0) return {Way::created, descriptor};
  if (!lock_file(descriptor)) {
    set_io_status(code_access_denied);
    unlink(path.text);
    ::close(descriptor);
    return {Way::failed};
  }
  const bool written = write_taking_back_a_cut(descriptor, text, length);
  unlock_file(descriptor);
  if (!written) {
    ::close(descriptor);
    return {Way::failed};
  }
  return {Way::created, descriptor};
}

}  // namespace

CreateOutcome create_new(TextFile& file, std::string_view first_text) {
  if (!file.prepare_open()) return CreateOutcome::failed;
  const FoundName found = resolve_name(file.name());
  if (found.listing_error != 0) {
    set_io_status(host_failure_code(found.listing_error));
    return CreateOutcome::failed;
  }
  PathText path;
  if (!creation_path(found.path, path)) return CreateOutcome::failed;
  const auto* text = reinterpret_cast<const unsigned char*>(first_text.data());
  const std::size_t length = first_text.size();

  // An empty file needs no care: it is whole from the moment it appears.
  Attempt attempt{Way::refused};
  if (length > 0) attempt = create_unnamed(path, text, length);
  if (length > 0 && attempt.way == Way::refused) attempt = create_through_temporary(path, text, length);
  if (attempt.way == Way::refused) attempt = create_exclusive(path, text, length);
  if (attempt.way == Way::taken) return CreateOutcome::already_exists;
  if (attempt.way != Way::created) return CreateOutcome::failed;
  struct stat info{};
  fstat(attempt.descriptor, &info);
  file.adopt(attempt.descriptor, FileMode::writing, false);
  file.identify(info);
  return CreateOutcome::created;
}
