/*
 * Makes a private temporary folder and removes a whole tree.
 */
#include "temp_folder.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include "host_calls.h"

namespace {

int remove_entry(const char* path, const struct stat* /*info*/, int /*kind*/, FTW* /*walk*/) {
  // The result is ignored and 0 returned, so one entry that cannot be removed does not stop the
  // walk.
  remove(path);
  return 0;
}

}  // namespace

std::string make_private_folder(std::string& path) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/judge-bridge-XXXXXX";
  // mkdtemp replaces the X's inside the string itself.
  if (mkdtemp(pattern.data()) == nullptr) {
    return system_failure("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')));
  }
  path = pattern;
  return "";
}

// FTW_DEPTH visits a folder after its contents, when it can be removed as empty.
void remove_tree(const std::string& path) { nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }
