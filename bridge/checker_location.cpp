#include "checker_location.h"

#include <unistd.h>

#include <climits>

namespace {

// The folder of the running executable, from /proc when it is mounted, else
// from the command line's first word.
std::string own_folder(const char* own_path) {
  char target[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", target, sizeof target - 1);
  std::string path = size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string(own_path);
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The checker is started from inside its own test folder, so a relative path
// is made absolute while it still means what the caller meant.
std::string absolute_folder(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') return folder;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return folder;
  return std::string(here) + "/" + folder;
}

}  // namespace

std::string locate_checker(const BridgeRequest& request, const char* own_path, std::string& path) {
  const std::string folder = absolute_folder(request.checker_dir.empty() ? own_folder(own_path) : request.checker_dir);
  path = folder + "/" + request.checker;
  if (access(path.c_str(), X_OK) != 0) return "the checker program " + path + " is missing or not executable";
  return "";
}
